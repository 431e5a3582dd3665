/*
 * Folds values byte by byte into one running hash and walks the world to feed it. AddWorldState
 * takes the active scene and then the persistent one, and each object goes in before its children,
 * so the result depends on the order of the calls as much as on the values.
 */
#include "engine/core/digest.h"

#include <cmath>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace tw {

void StateDigest::Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        // The exclusive or comes before the multiplication, as FNV-1a requires; swapping the two
        // gives a different hash.
        hash_ ^= p[i];
        hash_ *= 0x100000001b3ull;
    }
}

void StateDigest::AddText(std::string_view text) {
    const unsigned char tag = 'T';
    const uint64_t n = text.size();
    Bytes(&tag, 1);
    Bytes(&n, sizeof n);
    Bytes(text.data(), text.size());
}

void StateDigest::AddInt(int64_t value) {
    const unsigned char tag = 'I';
    Bytes(&tag, 1);
    Bytes(&value, sizeof value);
}

void StateDigest::AddRounded(double value, double unit) {
    unsigned char tag = 'R';
    // Stays 0 for the marked cases, which leaves the tag to tell them apart. Quotients up to 9e18
    // fit in 64 bits: 1.2344 with unit 1e-3 gives 1234.
    int64_t whole = 0;
    if (std::isnan(value)) {
        tag = 'N';
    } else if (!std::isfinite(value) || std::fabs(value / unit) > 9e18) {
        tag = value > 0 ? '+' : '-';  // beyond any position a game reaches
    } else {
        whole = std::llround(value / unit);  // -0 and +0 round alike
    }
    Bytes(&tag, 1);
    Bytes(&whole, sizeof whole);
}

std::string StateDigest::Hex() const {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash_));
    return buf;
}

namespace {

constexpr double kMillimetre = 1e-3;
constexpr double kThousandth = 1e-3;

void AddObject(StateDigest& d, const GameObject& g, int depth) {
    // Depth tells a child from a sibling: A holding B gives depths 0 and 1, two roots give 0 and
    // 0.
    d.AddInt(depth);
    d.AddText(g.Name());
    d.AddInt(g.ActiveSelf() ? 1 : 0);
    const Transform& t = g.GetTransform();
    const glm::vec3 p = t.LocalPosition();
    for (int i = 0; i < 3; ++i) d.AddRounded(p[i], kMillimetre);
    glm::quat q = t.LocalRotation();
    // q and -q are one rotation: make the first non-zero component positive.
    const float c[4] = {q.w, q.x, q.y, q.z};
    // Components that round to zero are passed over, so noise cannot pick the sign: with w =
    // 0.0002 and x = -1, x decides and the negation makes it 1.
    for (float v : c)
        if (std::round(v / kThousandth) != 0) {
            if (v < 0) q = -q;
            break;
        }
    d.AddRounded(q.w, kThousandth);
    d.AddRounded(q.x, kThousandth);
    d.AddRounded(q.y, kThousandth);
    d.AddRounded(q.z, kThousandth);
    const glm::vec3 s = t.LocalScale();
    for (int i = 0; i < 3; ++i) d.AddRounded(s[i], kThousandth);
    for (const auto& child : g.Children())
        if (!child->IsPendingDestroy()) AddObject(d, *child, depth + 1);
}

void AddScene(StateDigest& d, const Scene& scene) {
    d.AddText(scene.Name());
    for (const auto& root : scene.Roots())
        if (!root->IsPendingDestroy()) AddObject(d, *root, 0);
}

}  // namespace

void AddWorldState(StateDigest& digest) {
    World& w = World::Get();
    AddScene(digest, w.ActiveScene());
    AddScene(digest, w.PersistentScene());
}

}  // namespace tw
