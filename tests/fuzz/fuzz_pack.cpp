// Fuzz target: the content pack reader on arbitrary bytes (downloaded archives are
// hostile input). Small limits keep the interesting checks within reach.
#include <cstddef>
#include <cstdint>

#include "engine/assets/assets.h"
#include "engine/assets/content_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw::PackLimits limits{1u << 16, 1u << 12, 64};
    tw::PackContents out;
    std::string err;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bool ok = tw::ContentPacks::ReadArchive(bytes, limits, out, err);
    if (!ok && err.empty()) __builtin_trap();
    if (ok) {
        size_t total = 0;
        for (auto& f : out.files) {
            // Whatever is accepted must be safe to write below a cache folder.
            if (!tw::Assets::IsSafeRelativePath(f.path) || f.bytes.size() > limits.maxFileBytes) __builtin_trap();
            total += f.bytes.size();
        }
        if (total > limits.maxPackBytes) __builtin_trap();
    }
    return 0;
}
