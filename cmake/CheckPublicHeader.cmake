# Fails when the library's public header declares a name beyond the allowed set.
# Usage: cmake -DHEADER=<file> -P CheckPublicHeader.cmake
set(allowed
    KdSdk KdEffect KdCore KdDeviceManager KdCorePrivate KdDeviceManagerPrivate
    Frame FirmwareVersion AudioFormat MixerLevel MixerVolume MixerMute LedControl
    Echo Reverb NoiseGate DynamicRangeCompression Equalizer BAND
    MIXER MIXER_CHANNEL MIXER_MIC MIC_MODE MIXER_MIC_SYNC VOICE_CHANGER)

if(NOT EXISTS "${HEADER}")
    message(FATAL_ERROR "public header not found: ${HEADER}")
endif()
file(READ "${HEADER}" text)
# Drop comments and string literals before looking for declarations.
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " text "${text}")
string(REGEX REPLACE "//[^\n]*" "" text "${text}")
string(REGEX REPLACE "\"[^\"\n]*\"" "\"\"" text "${text}")

set(bad "")
string(REGEX MATCHALL "(class|struct|union|enum|namespace|typedef|using)[ \t\n]+(KD520CORE_EXPORT[ \t\n]+)?(class[ \t\n]+|struct[ \t\n]+)?[A-Za-z_][A-Za-z0-9_:]*" decls "${text}")
foreach(decl IN LISTS decls)
    string(REGEX REPLACE ".*[ \t\n]([A-Za-z_][A-Za-z0-9_:]*)$" "\\1" name "${decl}")
    string(REGEX REPLACE ".*::" "" name "${name}")
    list(FIND allowed "${name}" found)
    if(found EQUAL -1)
        list(APPEND bad "${decl}")
    endif()
endforeach()
string(REGEX MATCHALL "#[ \t]*define[ \t]+[A-Za-z_][A-Za-z0-9_]*" defines "${text}")
foreach(define IN LISTS defines)
    if(NOT define MATCHES "KD520CORE_EXPORT$")
        list(APPEND bad "${define}")
    endif()
endforeach()
if(bad)
    list(JOIN bad "\n  " lines)
    message(FATAL_ERROR "public header declares names beyond the allowed set:\n  ${lines}")
endif()
message(STATUS "public header declares only the allowed names")
