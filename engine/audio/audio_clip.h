// Audio clips: the bytes of a WAV or OGG (Vorbis) file with what the engine needs to
// know before anyone decodes it: channels, sample rate, frame count and length in
// seconds, all read from the file's own headers. Backends decode the bytes themselves.
//
// Clip paths (AudioClip::Load, the "clip" setting of AudioSource):
//   "Sounds/Button"          load-by-path below resources/: Sounds/Button.wav, then
//                            Sounds/Button.ogg; then the path itself with .wav, then
//                            .ogg, along the search path ("sounds/ui/tap" -> sounds/ui/tap.wav)
//   "sounds/ui/tap.ogg"      with an extension: that asset file along the search path,
//                            else resources/<path>
// Paths are UTF-8 ("Sounds/7月25日(1)"). A damaged or missing file is one log line and
// a null clip; the failure is remembered until the cache is cleared.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace tw {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

enum class AudioFileFormat { Wav, Ogg };

class AudioClip {
public:
    // The clip at `path` (see above), cached by path; nullptr with one log line when
    // nothing is there or the file is damaged.
    static AudioClipPtr Load(const std::string& path);
    // Reads a clip from a file's bytes (format told by its magic, not by a name);
    // nullptr with a log line naming `name` and what is wrong when the bytes are damaged.
    static AudioClipPtr Decode(std::string bytes, const std::string& name);
    // Makes Load(clip->Name()) answer this clip (clips made in code, tests); it wins
    // over files until the cache is cleared.
    static void Register(AudioClipPtr clip);
    // Forgets loaded, registered and failed clips (World::Reset does this); clips
    // still held elsewhere stay valid.
    static void ClearCache();

    // The path it was loaded by, or the name given to Decode.
    const std::string& Name() const { return name_; }
    AudioFileFormat Format() const { return format_; }
    int Channels() const { return channels_; }
    int Frequency() const { return frequency_; }  // sample frames per second
    int64_t Frames() const { return frames_; }    // sample frames (one sample per channel each)
    double Length() const { return frequency_ > 0 ? double(frames_) / frequency_ : 0.0; }  // seconds
    // The whole file, as read.
    const std::string& Bytes() const { return bytes_; }
    // Unique for the run, so backends can cache decoded data without holding the clip.
    uint64_t Serial() const { return serial_; }

private:
    AudioClip() = default;
    // Reads the headers; `shownAs` names the clip or its file in the log line.
    static AudioClipPtr Build(std::string bytes, const std::string& name, const std::string& shownAs);
    std::string name_;
    AudioFileFormat format_ = AudioFileFormat::Wav;
    int channels_ = 0;
    int frequency_ = 0;
    int64_t frames_ = 0;
    std::string bytes_;
    uint64_t serial_ = 0;
};

}  // namespace tw
