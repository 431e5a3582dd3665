// State digest: one 64-bit number (FNV-1a) standing for the state of a run, so two runs
// (a recording and its replay, or two runs of one script) can be compared at a glance.
// The world part covers every object of the active and the persistent scene in scene
// order, inactive ones included: its depth, name and own active flag, and its local
// transform with positions rounded to whole millimetres and rotation and scale to
// thousandths (a rotation and its negated quaternion count as the same). Callers add
// what else belongs to the state (the preference store).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

class StateDigest {
public:
    // Each value is framed (a tag byte and, for text, its length), so "ab" + "c" and
    // "a" + "bc" differ.
    void AddText(std::string_view text);
    void AddInt(int64_t value);
    // A float rounded to whole multiples of `unit` (1e-3 for millimetres); NaN and
    // infinities have their own marks.
    void AddRounded(double value, double unit);
    uint64_t Value() const { return hash_; }
    // 16 lower-case hex digits.
    std::string Hex() const;

private:
    void Bytes(const void* data, size_t n);
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Adds the world as described above.
void AddWorldState(StateDigest& digest);

}  // namespace tw
