#include "pluginhost/KdBuiltInPluginClasses.h"

#include "pluginhost/KdOrvelPluginSystem.h"
#include "plugins/OBS/PluginOBSMixerAudio.h"
#include "plugins/OBS/PluginOBSRecord.h"
#include "plugins/OBS/PluginOBSScenes.h"
#include "plugins/OBS/PluginOBSSource.h"
#include "plugins/OBS/PluginOBSStream.h"
#include "plugins/QrvMixer/MixerPluginClasses.h"
#include "plugins/QrvMixer/PluginMixerEqualizer.h"
#include "plugins/QrvMixer/PluginMixerMute.h"
#include "plugins/Spotify/SpotifyPluginClasses.h"
#include "plugins/System/PluginCreateGroup.h"
#include "plugins/System/PluginInputHotkey.h"
#include "plugins/System/PluginInputText.h"
#include "plugins/System/PluginOpenFile.h"
#include "plugins/System/PluginOpenUrl.h"
#include "plugins/System/PluginSystemMultimedia.h"
#include "plugins/Streamlabs/SlobsPluginClasses.h"
#include "plugins/Vidorra/VidorraPluginClasses.h"
#include "plugins/feeds/FeedPluginClasses.h"
#include "plugins/feeds/PluginTwitchChatBox.h"
#include "plugins/feeds/PluginYoutubeChatBox.h"

void registerBuiltInPluginClasses(KdOrvelPluginSystem &host)
{
    // One line per button family, for example
    //   host.registerPluginClass(KdPluginCategory::kSystemHotkey,
    //       KdOrvelPluginSystem::creatorOf<PluginInputHotkey>());
    host.registerPluginClass(PluginMixerMute::kCategory, KdOrvelPluginSystem::creatorOf<PluginMixerMute>());
    host.registerPluginClass(PluginMixerEqualizer::kCategory, KdOrvelPluginSystem::creatorOf<PluginMixerEqualizer>());
    host.registerPluginClass(PluginOBSScenes::kCategory, KdOrvelPluginSystem::creatorOf<PluginOBSScenes>());
    host.registerPluginClass(PluginOBSRecord::kCategory, KdOrvelPluginSystem::creatorOf<PluginOBSRecord>());
    host.registerPluginClass(PluginOBSStream::kCategory, KdOrvelPluginSystem::creatorOf<PluginOBSStream>());
    host.registerPluginClass(PluginOBSSource::kCategory, KdOrvelPluginSystem::creatorOf<PluginOBSSource>());
    host.registerPluginClass(PluginOBSMixerAudio::kCategory, KdOrvelPluginSystem::creatorOf<PluginOBSMixerAudio>());
    host.registerPluginClass(PluginInputHotkey::kCategory, KdOrvelPluginSystem::creatorOf<PluginInputHotkey>());
    host.registerPluginClass(PluginInputText::kCategory, KdOrvelPluginSystem::creatorOf<PluginInputText>());
    host.registerPluginClass(
        PluginSystemMultimedia::kCategory, KdOrvelPluginSystem::creatorOf<PluginSystemMultimedia>());
    host.registerPluginClass(PluginOpenFile::kCategory, KdOrvelPluginSystem::creatorOf<PluginOpenFile>());
    host.registerPluginClass(PluginOpenUrl::kCategory, KdOrvelPluginSystem::creatorOf<PluginOpenUrl>());
    host.registerPluginClass(PluginCreateGroup::kCategory, KdOrvelPluginSystem::creatorOf<PluginCreateGroup>());
    registerSpotifyPluginClasses(host);
    registerMixerPluginClasses(host);
    registerSlobsPluginClasses(host);
    registerVidorraPluginClasses(host);
    host.registerPluginClass(PluginYoutubeChatBox::kCategory, KdOrvelPluginSystem::creatorOf<PluginYoutubeChatBox>());
    host.registerPluginClass(PluginTwitchChatBox::kCategory, KdOrvelPluginSystem::creatorOf<PluginTwitchChatBox>());
    registerFeedPluginClasses(host);
}
