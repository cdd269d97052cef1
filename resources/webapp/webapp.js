// The page side of an OrvelHub web app: talks to OrvelHub's web plug-in server (registration,
// settings, states, style) and to Streamlabs Desktop's remote-control API (JSON-RPC 2.0 over
// its local WebSocket), and acts for one button. The key page and the settings page share it;
// the button's kind comes from <body data-kind>, the page's role from the registration method.
(function () {
    'use strict';

    var orvel = null;          // socket to OrvelHub
    var instanceId = '';
    var role = '';             // 'plugin' or 'property'
    var kind = '';
    var settings = {};
    var slobs = null;          // socket to Streamlabs Desktop
    var slobsReady = false;
    var slobsParams = { token: '', port: -1 };
    var nextId = 1;
    var pending = {};          // request id -> callback
    var state = 0;

    function sendOrvel(method, params) {
        if (!orvel || orvel.readyState !== WebSocket.OPEN)
            return;
        var message = { jsonrpc: '2.0', method: method, params: params || {} };
        message.params.id = instanceId;
        orvel.send(JSON.stringify(message));
    }

    function setState(next) {
        state = next;
        sendOrvel('plugin.set.states', { payload: { state: next } });
    }

    function setDimmed(dimmed) {
        sendOrvel('plugin.set.style', { payload: { alpha: dimmed ? 50 : 100 } });
    }

    // ---- Streamlabs Desktop ----

    // Streamlabs' answer to a request is an error: said in OrvelHub's log (the request and the
    // error's text, bounded), so a key that does nothing is not silent.
    function reportError(resource, method, error) {
        var text = typeof error === 'object' && error !== null ? error.message : error;
        text = String(text === undefined ? '' : text).replace(/[\r\n]+/g, ' ').slice(0, 200);
        console.error('Streamlabs refused ' + method + ' on ' + resource + ': ' + text);
    }

    function call(resource, method, args, callback) {
        if (!slobs || !slobsReady)
            return;
        var id = nextId++;
        pending[id] = function (error, result) {
            if (error)
                reportError(resource, method, error);
            if (callback)
                callback(error, result);
        };
        slobs.send(JSON.stringify({ jsonrpc: '2.0', id: id, method: method,
            params: { resource: resource, args: args || [] } }));
    }

    // A helper's resource id as Streamlabs spells it: its class and its ids as a JSON array.
    function helper(className, ids) {
        return className + JSON.stringify(ids);
    }

    function connectStreamlabs() {
        if (slobs) {
            slobs.onclose = null;
            slobs.close();
            slobs = null;
        }
        slobsReady = false;
        pending = {};
        if (!slobsParams.token || slobsParams.port <= 0) {
            sendOrvel('plugin.notify.hosting.app.connection', { payload: { status: 0 } });
            return;
        }
        slobs = new WebSocket('ws://127.0.0.1:' + slobsParams.port + '/api/websocket');
        slobs.onopen = function () {
            var id = nextId++;
            pending[id] = function (error) {
                slobsReady = !error;
                sendOrvel('plugin.notify.hosting.app.connection', { payload: { status: slobsReady ? 1 : 0 } });
                if (slobsReady)
                    onStreamlabsReady();
            };
            slobs.send(JSON.stringify({ jsonrpc: '2.0', id: id, method: 'auth',
                params: { resource: 'TcpServerService', args: [slobsParams.token] } }));
        };
        slobs.onmessage = function (e) {
            var message;
            try { message = JSON.parse(e.data); } catch (err) { return; }
            var result = message.result;
            if (result && result._type === 'EVENT') {
                onStreamlabsEvent(result.resourceId, result.data);
                return;
            }
            var callback = pending[message.id];
            delete pending[message.id];
            if (callback)
                callback(message.error, result);
        };
        slobs.onclose = function () {
            slobs = null;
            slobsReady = false;
            pending = {};
            sendOrvel('plugin.notify.hosting.app.connection', { payload: { status: 0 } });
            setDimmed(true);
            // Streamlabs may come back: try again now and then.
            setTimeout(connectStreamlabs, 5000);
        };
    }

    function subscribe(resource, event) {
        call(resource, event, [], null);
    }

    function onStreamlabsReady() {
        setDimmed(false);
        if (role === 'property') {
            fillChoices();
            return;
        }
        if (kind === 'record' || kind === 'stream') {
            call('StreamingService', 'getModel', [], function (error, model) {
                if (!error && model)
                    showStatus(kind === 'record' ? model.recordingStatus : model.streamingStatus);
            });
            subscribe('StreamingService', kind === 'record' ? 'recordingStatusChange' : 'streamingStatusChange');
        } else if (kind === 'scene') {
            call('ScenesService', 'activeSceneId', [], function (error, id) {
                if (!error)
                    setState(id === settings.sceneId ? 1 : 0);
            });
            subscribe('ScenesService', 'sceneSwitched');
        } else if (kind === 'mute') {
            refreshMuted();
            subscribe('SourcesService', 'sourceUpdated');
        } else if (kind === 'source') {
            refreshVisible();
            subscribe('ScenesService', 'itemUpdated');
        }
    }

    function showStatus(status) {
        // "offline" is off; "recording", "live", "starting" and "ending" are on.
        setState(status && status !== 'offline' ? 1 : 0);
    }

    function onStreamlabsEvent(resourceId, data) {
        if (resourceId === 'StreamingService.recordingStatusChange' && kind === 'record')
            showStatus(data);
        else if (resourceId === 'StreamingService.streamingStatusChange' && kind === 'stream')
            showStatus(data);
        else if (resourceId === 'ScenesService.sceneSwitched' && kind === 'scene')
            setState(data && data.id === settings.sceneId ? 1 : 0);
        else if (resourceId === 'SourcesService.sourceUpdated' && kind === 'mute' && data && data.sourceId === settings.sourceId)
            setState(data.muted ? 1 : 0);
        else if (resourceId === 'ScenesService.itemUpdated' && kind === 'source' && data && data.sceneItemId === settings.sceneItemId)
            setState(data.visible ? 1 : 0);
    }

    function refreshMuted() {
        if (!settings.sourceId)
            return;
        call('SourcesService', 'getSource', [settings.sourceId], function (error, source) {
            if (!error && source)
                setState(source.muted ? 1 : 0);
        });
    }

    function refreshVisible() {
        if (!settings.sceneId || !settings.sceneItemId)
            return;
        call(helper('Scene', [settings.sceneId]), 'getItem', [settings.sceneItemId], function (error, item) {
            if (!error && item)
                setState(item.visible ? 1 : 0);
        });
    }

    function trigger() {
        if (!slobsReady)
            return;
        if (kind === 'record')
            call('StreamingService', 'toggleRecording');
        else if (kind === 'stream')
            call('StreamingService', 'toggleStreaming');
        else if (kind === 'scene' && settings.sceneId)
            call('ScenesService', 'makeSceneActive', [settings.sceneId]);
        else if (kind === 'mute' && settings.sourceId)
            toggleMuted();
        else if (kind === 'source' && settings.sceneId && settings.sceneItemId)
            call(helper('SceneItem', [settings.sceneId, settings.sceneItemId, settings.itemSourceId || '']),
                'setVisibility', [state !== 1]);
    }

    // Streamlabs mutes through the audio source. The press turns the source's state as
    // Streamlabs holds it now (the face may not have heard of a change yet), and the face
    // follows the "sourceUpdated" event that the change causes.
    function toggleMuted() {
        var audio = helper('AudioSource', [settings.sourceId]);
        call(audio, 'getModel', [], function (error, model) {
            if (!error && model)
                call(audio, 'setMuted', [!model.muted]);
        });
    }

    // ---- the settings page's choices ----

    // The stored choice as the list's values spell it ('' when nothing is chosen yet).
    function storedChoice() {
        if (kind === 'scene')
            return settings.sceneId || '';
        if (kind === 'mute')
            return settings.sourceId || '';
        if (kind === 'source' && settings.sceneId && settings.sceneItemId)
            return settings.sceneId + '|' + settings.sceneItemId + '|' + (settings.itemSourceId || '');
        return '';
    }

    function option(select, value, text) {
        var o = document.createElement('option');
        o.value = value;
        o.textContent = text;
        select.appendChild(o);
        return o;
    }

    // Shows the entries Streamlabs listed (null: not listed yet) with the stored choice chosen.
    // The stored choice shows before the list comes and stays shown, marked, when the list
    // lacks it: the key keeps it until the user picks another. Nothing stored: nothing chosen.
    function showChoices(entries) {
        var select = document.getElementById('choice');
        if (!select)
            return;
        var chosen = storedChoice();
        var name = settings.choiceName || chosen;
        select.innerHTML = '';
        var found = null;
        (entries || []).forEach(function (entry) {
            var o = option(select, entry.value, entry.text);
            if (entry.value === chosen)
                found = o;
        });
        if (chosen && !found) {
            found = option(select, chosen, entries ? name + ' ' + ((window.orvelTexts && window.orvelTexts.missing) || '(?)') : name);
            found.className = entries ? 'missing' : 'stored';
            found.disabled = !!entries;
            select.insertBefore(found, select.firstChild);
        }
        if (found) {
            found.selected = true;
            // Renamed in Streamlabs since it was chosen: the name shown before the next list follows.
            if (entries && found.textContent !== name && !found.disabled) {
                settings.choiceName = found.textContent;
                sendOrvel('plugin.set.settings', { payload: settings });
            }
        } else {
            select.selectedIndex = -1;
        }
    }

    function fillChoices() {
        showChoices(null);
        if (kind === 'scene' || kind === 'source') {
            call('ScenesService', 'getScenes', [], function (error, scenes) {
                if (error || !scenes)
                    return;
                var entries = [];
                scenes.forEach(function (scene) {
                    if (kind === 'scene') {
                        entries.push({ value: scene.id, text: scene.name });
                    } else {
                        (scene.nodes || []).forEach(function (node) {
                            if (node.sceneItemId)
                                entries.push({ value: scene.id + '|' + node.sceneItemId + '|' + node.sourceId,
                                    text: scene.name + ' / ' + (node.name || node.sourceId) });
                        });
                    }
                });
                showChoices(entries);
            });
        } else if (kind === 'mute') {
            call('AudioService', 'getSourcesForCurrentScene', [], function (error, sources) {
                if (error || !sources)
                    return;
                showChoices(sources.map(function (source) { return { value: source.sourceId, text: source.name }; }));
            });
        }
    }

    function choose(value, name) {
        if (kind === 'scene') {
            settings.sceneId = value;
        } else if (kind === 'mute') {
            settings.sourceId = value;
        } else if (kind === 'source') {
            var parts = value.split('|');
            settings.sceneId = parts[0];
            settings.sceneItemId = parts[1];
            settings.itemSourceId = parts[2];
        }
        // Shown while Streamlabs has not listed its choices yet (after a restart, or not running).
        settings.choiceName = name;
        sendOrvel('plugin.set.settings', { payload: settings });
        // The key page learns the choice at once.
        sendOrvel('plugin.send.to.plugin', { payload: { settings: settings } });
    }

    // ---- OrvelHub ----

    function onOrvelMessage(message) {
        var params = message.params || {};
        switch (message.method) {
        case 'plugin.set.language':
            document.documentElement.lang = params.language || 'en_us';
            break;
        case 'plugin.did.receive.settings':
            // The settings page asking for its settings tells the key page too: the same ones
            // change nothing there.
            if (role === 'plugin' && JSON.stringify(params.payload || {}) === JSON.stringify(settings))
                break;
            settings = params.payload || {};
            if (role === 'property')
                fillChoices();
            else if (slobsReady)
                onStreamlabsReady();
            break;
        case 'plugin.set.slobs.param':
            slobsParams = { token: params.token || '', port: params.port || -1 };
            connectStreamlabs();
            break;
        case 'plugin.app.triggered':
            trigger();
            break;
        case 'plugin.send.to.plugin':
            if (params.payload && params.payload.settings) {
                settings = params.payload.settings;
                if (slobsReady)
                    onStreamlabsReady();
            }
            break;
        }
        if (message.result === 'plugin.register.plugin' || message.result === 'plugin.register.property') {
            sendOrvel('plugin.get.settings', {});
            sendOrvel('plugin.get.slobs.param', {});
        }
    }

    // Called by OrvelHub after each load, with the server's port, the button's id, how to
    // register and the run's token.
    window.connectOrvelSocket = function (port, id, registerMethod, token) {
        instanceId = id;
        role = registerMethod === 'plugin.register.property' ? 'property' : 'plugin';
        kind = document.body.getAttribute('data-kind') || '';
        if (orvel) {
            orvel.onclose = null;
            orvel.close();
        }
        orvel = new WebSocket('ws://127.0.0.1:' + port + '/?token=' + encodeURIComponent(token));
        orvel.onopen = function () {
            orvel.send(JSON.stringify({ jsonrpc: '2.0', method: registerMethod, params: { id: id }, id: 1 }));
        };
        orvel.onmessage = function (e) {
            try { onOrvelMessage(JSON.parse(e.data)); } catch (err) { console.log('bad frame: ' + err); }
        };
        var select = document.getElementById('choice');
        if (select)
            select.onchange = function () {
                var picked = select.options[select.selectedIndex];
                if (picked && !picked.disabled)
                    choose(picked.value, picked.textContent);
            };
    };
}());
