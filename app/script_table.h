// The play-script language in one place: a row per command and a row per check
// (what follows `expect` and `until`). The reader validates lines from the argument
// forms, the runner calls the member named in the last column, and
// `tailwag --help-script` prints the rows as the README shows them. A new command is
// one ROW line here plus its ScriptRunner member.
//
// ROW(name, argument forms, help line, ScriptRunner member)
//
// Argument forms, several separated by ';', are words after the name:
//   lower-case words and `~`    literal (`a|b|c`: one of them)
//   UPPER-CASE words            a placeholder, any word; `"TEXT"` shows it is often quoted
//   PLACEHOLDER:kind            a placeholder the reader checks against a kind (kKinds in
//                               play_script.cpp); the help output states its bounds
//   [ ... ]                     optional words
//   CHECK                       a check: a row of TW_SCRIPT_CHECKS with its own words
#pragma once

// clang-format off
#define TW_SCRIPT_COMMANDS(ROW)                                                                                     \
    ROW("scene", "NAME",                                                                                            \
        "load a scene (as the first command, or the first after `restart`: start there)", RunScene)                \
    ROW("frames", "N:frames", "run N frames", RunFrames)                                                            \
    ROW("frametime", "SECONDS:frametime; default",                                                                  \
        "the time each later frame stands for (`default`: 1 / the frames per second); what a recording writes "    \
        "to replay the window's frame times", RunFrameTime)                                                          \
    ROW("wait", "SECONDS:seconds", "run frames for SECONDS", RunWait)                                               \
    ROW("until", "CHECK [TIMEOUT:seconds]",                                                                         \
        "run frames until the check holds; fail after TIMEOUT seconds, 10 when left out", RunUntil)                 \
    ROW("click", "PATH",                                                                                            \
        "pointer down and up at the widget's centre through the UI event system; fails when the widget is not "    \
        "hit there", RunClick)                                                                                      \
    ROW("tap", "X:coord Y:coord", "pointer down and up at a screen position", RunTap)                              \
    ROW("drag", "X1:coord Y1:coord X2:coord Y2:coord SECONDS:seconds",                                              \
        "pointer down at X1 Y1, moved to X2 Y2 over SECONDS, up", RunDrag)                                          \
    ROW("call", "[PATH] TYPE.OPERATION [ARG]",                                                                      \
        "call a registered operation on the component of that type on PATH, or the first active one, or a static " \
        "operation; ARG is JSON, else a string", RunCall)                                                           \
    ROW("joystick", "X:coord Y:coord [SECONDS:seconds]",                                                            \
        "push the on-screen joystick \"Move_Turn_Joystick\" for SECONDS, or until `release`", RunJoystick)         \
    ROW("release", "", "let the on-screen joystick go", RunRelease)                                                 \
    ROW("button", "NAME down|up|press", "an on-screen button object by name", RunButton)                           \
    ROW("key", "NAME down|up|press", "a key (\"Space\", \"A\", \"Alpha1\", \"Escape\", ...)", RunKey)              \
    ROW("type", "PATH \"TEXT\"", "text into an input field", RunType)                                              \
    ROW("teleport", "PATH [DX:coord DY:coord DZ:coord]",                                                            \
        "put \"CharController\" at PATH's world position plus the offset", RunTeleport)                            \
    ROW("host", "MESSAGE [\"ARG\"]", "a message from the channel host", RunHost)                                    \
    ROW("host-answer", "video yes|no; channel \"JSON\"; desktop \"SETTINGS\"",                                      \
        "how the scripted host answers video and channel requests; `desktop`: from the next start on, answer as "  \
        "the window's desktop host with these desktop_host.json settings", RunHostAnswer)                          \
    ROW("serve", "PATH STATUS:httpstatus \"BODY\"; PATH off",                                                     \
        "answer GET PATH from the runner's loopback web server (127.0.0.1, a free port; `\\n` in BODY is a line "   \
        "feed; other paths answer 404; `off` stops serving PATH); the first `serve` makes that server the "        \
        "configuration endpoint for the rest of the run, restarts included", RunServe)                              \
    ROW("set", "pref int|float|string KEY VALUE:prefvalue; network on|off",                                         \
        "write a preference; network reachability", RunSet)                                                         \
    ROW("delete", "pref KEY", "remove a preference", RunDelete)                                                     \
    ROW("restart", "",                                                                                              \
        "quit as a player would (store saved), reset all static state, start again on the same data folder: at "   \
        "build index 0, or in the scene of a `scene` command right after", RunRestart)                              \
    ROW("seed", "N:seed", "the random seed", RunSeed)                                                               \
    ROW("clock", "TIME:datetime; STEP:clockstep; real",                                                             \
        "set the device clock the game reads (allowed before the first start), from then on advancing with the "   \
        "time the frames stand for; `+N` / `-N` moves it N seconds without running frames (`+86400`: the next "    \
        "day); `real`: the system clock again; `restart` keeps it", RunClock)                                       \
    ROW("app", "pause|resume", "the application pause and resume the system sends (pausing saves the store)",       \
        RunApp)                                                                                                     \
    ROW("lang", "en|zh", "the device language", RunLang)                                                            \
    ROW("mark", "", "start a new window for `log`, `nolog` and `camera` checks", RunMark)                          \
    ROW("screenshot", "FILE:datafile",                                                                              \
        "capture the frame as a PNG; renders offscreen through EGL when there is no window, and fails clearly "    \
        "when no GL context can be made", RunScreenshot)                                                            \
    ROW("dump", "[PATH]", "print the object tree with components, active flags and texts", RunDump)               \
    ROW("feed", "key NAME down|up; move X:coord Y:coord; mouse B:mousebutton down|up; scroll DX:coord DY:coord; "   \
                "touch FINGER:count began|moved|ended|canceled X:coord Y:coord; letgo; text \"TEXT\"; "             \
                "edit backspace|submit; joystick X:coord Y:coord; joystick release; button NAME down|up|press; "     \
                "screen W:pixels H:pixels",                                                                          \
        "one piece of input for the next frame, fed as the window feeds it (no frame runs): a key, the pointer, a " \
        "mouse button, the wheel, a finger, let go of everything, typed text and editing keys, the on-screen "      \
        "joystick and buttons, the screen size; what a recording writes", RunFeed)                                 \
    ROW("expect", "CHECK", "fail unless the check holds", RunExpect)

// Each row is expanded into a ScriptRunner member taking the check's words, where word 0 is the
// check name and the arguments start at word 1. So `expect text PATH ~ "PART"` reaches CheckText
// as four words and the exact form as three. A name may stand in both tables, as `scene` does,
// since each table names its own member. `log` and `nolog` see only parts noted from the script
// beforehand, because the log lines themselves are not kept. Every row but the last needs its
// trailing backslash, and a `//` comment between rows would swallow the rows after it.
#define TW_SCRIPT_CHECKS(ROW)                                                                                       \
    ROW("scene", "NAME", "", CheckScene)                                                                            \
    ROW("active", "PATH true|false", "", CheckActive)                                                               \
    ROW("exists", "PATH true|false", "", CheckExists)                                                               \
    ROW("text", "PATH \"TEXT\"; PATH ~ \"PART\"", "exact, or containing PART", CheckText)                           \
    ROW("pref", "int|float|string KEY VALUE:prefvalue; string KEY ~ \"PART\"; absent KEY", "", CheckPref)           \
    ROW("log", "\"PART\"", "a line since the last `mark`", CheckLog)                                                                            \
    ROW("nolog", "\"PART\"", "none since the last `mark`", CheckNolog)                                              \
    ROW("field", "[PATH] TYPE.FIELD:member VALUE", "", CheckField)                                                  \
    ROW("fill", "PATH VALUE:number", "±0.01", CheckFill)                                                            \
    ROW("timescale", "VALUE:number", "", CheckTimescale)                                                            \
    ROW("host-sent", "METHOD [\"ARG\"]", "", CheckHostSent)                                                         \
    ROW("file", "RELPATH", "in the data folder", CheckFile)                                                         \
    ROW("count", "TYPE N:count", "components of that type on active objects", CheckCount)                          \
    ROW("opened", "\"URL\"", "", CheckOpened)                                                                       \
    ROW("camera", "clear; inside X1:coord Y1:coord Z1:coord X2:coord Y2:coord Z2:coord",                            \
        "in every frame since the last `mark`: nothing solid on the line from the follow camera's target (at its "  \
        "look height) to the camera; the camera inside the box", CheckCamera)                            \
    ROW("digest", "HEX:digest", "the state digest `--stats` prints at exit", CheckDigest)
// clang-format on
