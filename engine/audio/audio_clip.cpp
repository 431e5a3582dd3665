/*
 * Builds clips by checking a WAV or OGG file's headers and working out its length, without
 * decoding samples. Bytes go to a reader chosen by their first four characters; it returns the
 * facts or an error text, and only facts without an error become a clip. Loading by path puts a
 * cache in front of this that remembers failures as null entries. The cache and the serial counter
 * live in one object that is never freed, and a world reset empties only the clips.
 */
#include "engine/audio/audio_clip.h"

#include <array>
#include <map>
#include <optional>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tw {
namespace {

// Header facts read from a file; `error` says what is wrong when the bytes do not hold up.
struct ClipInfo {
    AudioFileFormat format = AudioFileFormat::Wav;
    int channels = 0;
    int frequency = 0;
    int64_t frames = 0;
    std::string error;
};

// Callers check that the bytes are there. The cast to uint8_t matters because char may be signed
// and would smear its sign over the higher bits. Bytes 44 AC give 0xAC44 = 44100.
uint32_t Le16(const std::string& b, size_t at) { return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8; }
uint32_t Le32(const std::string& b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }
uint64_t Le64(const std::string& b, size_t at) { return uint64_t(Le32(b, at)) | uint64_t(Le32(b, at + 4)) << 32; }

ClipInfo& Fail(ClipInfo& info, std::string why) {
    info.error = std::move(why);
    return info;
}

bool StartsWith(const std::string& b, size_t at, std::string_view magic) {
    // The length test comes first, as compare throws when the start lies past the end.
    return b.size() >= at + magic.size() && b.compare(at, magic.size(), magic) == 0;
}

// ------------------------------------------------------------------ WAV
constexpr uint32_t kWavPcm = 1, kWavFloat = 3, kWavExtensible = 0xFFFE;

ClipInfo ReadWav(const std::string& b) {
    ClipInfo info;
    info.format = AudioFileFormat::Wav;
    // ReadHeaders has already matched RIFF, so only the form type at byte 8 is left to check. The
    // size in the RIFF header is not consulted.
    if (b.size() < 12 || !StartsWith(b, 8, "WAVE")) return Fail(info, "not a RIFF/WAVE file");
    bool haveFormat = false;
    uint32_t blockAlign = 0;
    size_t at = 12;
    // Walks the chunks, each an 8-byte header and a body, until the data chunk. Unknown chunks are
    // skipped; one whose size runs past the end finishes the loop and leads to the missing-chunk
    // error.
    while (at + 8 <= b.size()) {
        std::string_view id(b.data() + at, 4);
        // Held in 64 bits so that adding a size near 4 GB to the offset does not wrap and slip
        // past the bounds checks.
        uint64_t size = Le32(b, at + 4);
        size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + size > b.size()) return Fail(info, "format chunk is cut short");
            uint32_t encoding = Le16(b, body);
            info.channels = int(Le16(b, body + 2));
            info.frequency = int(Le32(b, body + 4));
            blockAlign = Le16(b, body + 12);
            uint32_t bits = Le16(b, body + 14);
            // The extensible format keeps the real encoding in the first two bytes of its
            // subformat, 24 bytes into the chunk; size 26 is the least that holds them.
            if (encoding == kWavExtensible && size >= 26) encoding = Le16(b, body + 24);
            bool pcm = encoding == kWavPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            bool flt = encoding == kWavFloat && (bits == 32 || bits == 64);
            if (!pcm && !flt)
                return Fail(info, "unsupported encoding " + std::to_string(encoding) + " with " + std::to_string(bits) +
                                      " bits");
            if (info.channels < 1 || info.channels > 8)
                return Fail(info, "channel count " + std::to_string(info.channels) + " is not 1..8");
            // A rate above the int range turns negative in the cast and is refused here as too
            // low.
            if (info.frequency < 1000 || info.frequency > 384000)
                return Fail(info, "sample rate " + std::to_string(info.frequency) + " is out of range");
            // Stereo at 16 bits must give 2 * 16 / 8 = 4. With at least one channel and 8 bits, a
            // block size that passes is never 0, so the division for the frame count holds.
            if (blockAlign != uint32_t(info.channels) * bits / 8)
                return Fail(info, "block size " + std::to_string(blockAlign) + " does not match the format");
            haveFormat = true;
        } else if (id == "data") {
            // Without a format there is no block size to count frames with.
            if (!haveFormat) return Fail(info, "data comes before the format chunk");
            if (body + size > b.size())
                return Fail(info, "data chunk claims " + std::to_string(size) + " bytes but " +
                                      std::to_string(b.size() - body) + " are there");
            // A trailing partial frame is dropped: 10 bytes in blocks of 4 are 2 frames. Reading
            // ends here, so chunks after the data are not looked at.
            info.frames = int64_t(size / blockAlign);
            return info;
        }
        // A 5-byte body starting at 20 puts the next chunk at 20 + 5 + 1 = 26.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    info.error = haveFormat ? "no data chunk" : "no format chunk";
    return info;
}

// ------------------------------------------------------------------ OGG (Vorbis)
// The page checksum: CRC-32, polynomial 0x04C11DB7, not reflected, initial value 0.
const std::array<uint32_t, 256>& OggCrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            // Each step shifts out one bit and folds in the polynomial when that bit was set.
            // Entry 1 reaches the top bit after seven shifts, so the eighth makes it 0x04C11DB7.
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    return table;
}

uint32_t OggPageCrc(const std::string& b, size_t from, size_t len) {
    const auto& t = OggCrcTable();
    uint32_t crc = 0;
    for (size_t i = 0; i < len; ++i) {
        uint8_t byte = (i >= 22 && i < 26) ? 0 : uint8_t(b[from + i]);  // the checksum field reads as zero
        // The top byte of the running value, mixed with the input byte, picks the table entry. The
        // input goes in from the high end, which matches the unreflected table.
        crc = (crc << 8) ^ t[((crc >> 24) ^ byte) & 0xff];
    }
    return crc;
}

// Every page is checked; the length is the last granule position of the first
// logical stream (its sample frame count) over the rate its identification header gives.
ClipInfo ReadOgg(const std::string& b) {
    ClipInfo info;
    info.format = AudioFileFormat::Ogg;
    size_t at = 0;
    bool first = true;
    uint32_t serial = 0;
    int64_t lastGranule = 0;
    while (at < b.size()) {
        std::string where = "page at byte " + std::to_string(at);
        if (!StartsWith(b, at, "OggS")) return Fail(info, where + " does not start with OggS");
        // The fixed part of a page header is 27 bytes, its last byte counting the segments; this
        // check must precede the fixed-offset reads below.
        if (at + 27 > b.size()) return Fail(info, where + " is cut short");
        if (b[at + 4] != 0) return Fail(info, where + " has an unknown version");
        uint8_t flags = uint8_t(b[at + 5]);
        int64_t granule = int64_t(Le64(b, at + 6));
        uint32_t pageSerial = Le32(b, at + 14);
        size_t segments = uint8_t(b[at + 26]);
        size_t header = 27 + segments;
        if (at + header > b.size()) return Fail(info, where + " is cut short");
        size_t body = 0;
        // The body length is the sum of the segment table: entries 255 and 10 make a header of 29
        // and a body of 265, so the next page starts 294 bytes on.
        for (size_t i = 0; i < segments; ++i) body += uint8_t(b[at + 27 + i]);
        if (at + header + body > b.size()) return Fail(info, where + " is cut short");
        // Done only after the whole page is known to lie inside the file, since the checksum reads
        // all of it.
        if (OggPageCrc(b, at, header + body) != Le32(b, at + 22)) return Fail(info, where + " fails its checksum");
        size_t data = at + header;
        if (first) {
            // Flag 0x02 marks the first page of a logical stream.
            if (!(flags & 0x02)) return Fail(info, "the first page does not begin a stream");
            // The identification header is 30 bytes, so passing this covers the reads up to data +
            // 15 below.
            if (body < 30 || !StartsWith(b, data, "\x01vorbis")) return Fail(info, "not a Vorbis stream");
            if (Le32(b, data + 7) != 0) return Fail(info, "unknown Vorbis version");
            info.channels = uint8_t(b[data + 11]);
            info.frequency = int(Le32(b, data + 12));
            if (info.channels < 1 || info.frequency < 1000 || info.frequency > 384000)
                return Fail(info, "Vorbis header gives " + std::to_string(info.channels) + " channels at " +
                                      std::to_string(info.frequency) + " Hz");
            serial = pageSerial;
            first = false;
        } else if (pageSerial == serial && granule >= 0) {  // -1: no packet ends on this page
            // Later pages overwrite earlier ones, so the last one stands. Pages of other streams
            // are checked but do not count towards the length.
            lastGranule = granule;
        }
        at += header + body;
    }
    if (first) info.error = "empty file";
    info.frames = lastGranule;
    return info;
}

// The content decides the format; a file's extension plays no part.
ClipInfo ReadHeaders(const std::string& b) {
    if (StartsWith(b, 0, "RIFF")) return ReadWav(b);
    if (StartsWith(b, 0, "OggS")) return ReadOgg(b);
    ClipInfo info;
    info.error = b.empty() ? "empty file" : "neither WAV nor OGG";
    return info;
}

// ------------------------------------------------------------------ cache
struct Cache {
    std::map<std::string, AudioClipPtr> clips;  // a null entry remembers a failure
    uint64_t nextSerial = 1;
};

Cache& C() {
    static Cache* c = [] {
        // Registered once, with the cache's creation. ClearCache leaves the serial counter alone,
        // so a reloaded clip gets a new serial.
        World::AddResetHandler([] { AudioClip::ClearCache(); });
        return new Cache();
    }();
    return *c;
}

std::string ExtensionOf(const std::string& path) {
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "v1.2/tap" has no extension, while
    // "ui/Tap.OGG" gives ".ogg".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    for (char& ch : ext)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    return ext;
}

// Candidate asset files for a clip path, in lookup order (see the header).
std::vector<std::string> Candidates(const std::string& path) {
    std::string ext = ExtensionOf(path);
    // Other endings count as part of the name: "hit.v2" is looked for as "resources/hit.v2.wav"
    // and so on.
    if (ext == ".wav" || ext == ".ogg") return {path, "resources/" + path};
    return {"resources/" + path + ".wav", "resources/" + path + ".ogg", path + ".wav", path + ".ogg"};
}

}  // namespace

AudioClipPtr AudioClip::Build(std::string bytes, const std::string& name, const std::string& shownAs) {
    ClipInfo info = ReadHeaders(bytes);
    if (!info.error.empty()) {
        Log::Error("AudioClip: " + shownAs + " is damaged or not audio: " + info.error);
        return nullptr;
    }
    // make_shared cannot reach the private constructor, hence the plain new.
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = name;
    clip->format_ = info.format;
    clip->channels_ = info.channels;
    clip->frequency_ = info.frequency;
    clip->frames_ = info.frames;
    clip->bytes_ = std::move(bytes);
    clip->serial_ = C().nextSerial++;
    return clip;
}

AudioClipPtr AudioClip::Decode(std::string bytes, const std::string& name) {
    return Build(std::move(bytes), name, "'" + name + "'");
}

AudioClipPtr AudioClip::Load(const std::string& path) {
    Cache& c = C();
    if (auto it = c.clips.find(path); it != c.clips.end()) return it->second;
    // The null entry is made before anything can fail, so each early return below leaves the
    // failure remembered. Map references stay valid while other entries are added.
    AudioClipPtr& slot = c.clips[path];
    if (!Assets::IsSafeRelativePath(path)) {
        Log::Error("AudioClip Load: '" + path + "' is not a path inside the asset folders");
        return slot;
    }
    for (const std::string& rel : Candidates(path)) {
        auto file = Assets::FindFile(rel);
        // Only a missing file moves on to the next candidate. The first one found settles the
        // result, even if it is unreadable or damaged.
        if (!file) continue;
        std::optional<std::string> bytes = Assets::ReadFile(*file);
        if (!bytes) {
            Log::Error("AudioClip Load: " + Assets::DisplayName(*file) + " cannot be read");
            return slot;
        }
        slot = Build(std::move(*bytes), path, Assets::DisplayName(*file));
        return slot;
    }
    std::string tried;
    for (const std::string& rel : Candidates(path)) tried += (tried.empty() ? "" : ", ") + rel;
    Log::Error("AudioClip Load: nothing at '" + path + "' (looked for " + tried + ")");
    return slot;
}

void AudioClip::Register(AudioClipPtr clip) {
    if (!clip) return;
    // Replaces an entry already under that name, a remembered failure included.
    C().clips[clip->Name()] = std::move(clip);
}

void AudioClip::ClearCache() { C().clips.clear(); }

}  // namespace tw
