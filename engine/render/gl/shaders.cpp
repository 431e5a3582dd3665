/*
 * Supplies the GLSL text of the mesh, shadow, UI, sprite and post programs, each as a vertex and a
 * fragment string. No string has a #version line, so one must be put in front before compiling.
 * Within a pair, every input of the fragment stage must match an output of the vertex stage in
 * name and type, and the C++ side sets uniforms by name, so renames must be made on both sides.
 * Mesh and sprite fragments get the fog code by literal concatenation and apply it last, after
 * texture and light.
 */
#include "engine/render/gl/shaders.h"

namespace tw::RenderGl::Shaders {

// Fog shared by the mesh and sprite programs. uFogMode: 0 off, 1 linear, 2 exp, 3 exp2;
// uFogParams: start, end, density.
#define TW_FOG_GLSL                                                                                                 \
    "uniform int uFogMode;\n"                                                                                       \
    "uniform vec3 uFogColor;\n"                                                                                     \
    "uniform vec3 uFogParams;\n"                                                                                    \
    "uniform vec3 uCameraPosition;\n"                                                                               \
    "float FogFactor(float d) {\n"                                                                                  \
    "    if (uFogMode == 1) return clamp((uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);\n" \
    "    if (uFogMode == 2) return clamp(exp(-uFogParams.z * d), 0.0, 1.0);\n"                                      \
    "    if (uFogMode == 3) { float x = uFogParams.z * d; return clamp(exp(-x * x), 0.0, 1.0); }\n"                 \
    "    return 1.0;\n"                                                                                             \
    "}\n"

// The world position is computed once and feeds the fog distance, the shadow lookup and the clip
// position. The normal is left unnormalised, as interpolation would shorten it anyway. Texture
// scale comes before offset: u = 0.5 with scale 2 and offset 0.25 gives 1.25.
const char* const kMeshVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uUvScaleOffset;
uniform mat4 uShadowMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadow;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uUvScaleOffset.xy + uUvScaleOffset.zw;
    vColor = aColor;
    vShadow = uShadowMatrix * world;
    gl_Position = uViewProjection * world;
}
)";

const char* const kMeshFragment = TW_FOG_GLSL R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadow;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform int uLit;
uniform vec3 uLightDirection;   // the way the light travels
uniform vec3 uLightColor;       // colour times intensity; zero when the light skips this layer
uniform vec3 uAmbient;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowBias;
uniform float uEmission;        // the material's "_Emission": 0 lit as usual, 1 full colour
out vec4 fragColor;

float Shadow() {
    if (uShadows == 0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float lit = texture(uShadowMap, vec3(p.xy, p.z - uShadowBias));
    return mix(1.0, lit, uShadowStrength);
}

void main() {
    vec4 c = uColor * vColor * texture(uTexture, vUv);
    vec3 own = c.rgb;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        float diffuse = max(dot(n, -uLightDirection), 0.0);
        c.rgb *= uAmbient + uLightColor * diffuse * Shadow();
    }
    c.rgb = mix(c.rgb, own, clamp(uEmission, 0.0, 1.0));
    c.rgb = mix(uFogColor, c.rgb, FogFactor(distance(vWorld, uCameraPosition)));
    fragColor = c;
}
)";

// Needs positions only. Its matrix must be the one later given to the mesh program as
// uShadowMatrix, or the lookups would miss the stored depths.
const char* const kShadowVertex = R"(
in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

// The useful output is the depth that rasterisation writes by itself; the colour is a constant
// that the mesh program never reads.
const char* const kShadowFragment = R"(
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
)";

// Positions are pixels with y growing upwards: on a 1920 by 1080 screen, (960, 270) becomes (0,
// -0.5) in clip space. Depth is constant, so overlap is settled by draw order.
const char* const kUiVertex = R"(
in vec2 aPosition;
in vec2 aUv;
in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Vertex colour tints the texture, alpha included; with a plain white texture the vertex colour
// comes through unchanged.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

// Vertices arrive in world space, so there is no model matrix and objects with different
// transforms can share a batch. The position is also passed on for the fog distance.
const char* const kSpriteVertex = R"(
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorld = aPosition;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// uShape 1 draws a soft round dot in each quad (particles carry no texture).
const char* const kSpriteFragment = TW_FOG_GLSL R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uShape;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uShape == 1) {
        float r = length(vUv * 2.0 - 1.0);
        c.a *= 1.0 - smoothstep(0.6, 1.0, r);
    } else {
        c *= texture(uTexture, vUv);
    }
    if (c.a <= 0.0) discard;
    c.rgb = mix(uFogColor, c.rgb, FogFactor(distance(vWorld, uCameraPosition)));
    fragColor = c;
}
)";

// A triangle larger than the screen; no vertex data needed.
const char* const kPostVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// uEffect 0 copies, 1 ripples (uParams: strength, speed), 2 sways (amplitude, frequency).
// uTime is in seconds. Both effects move pixels even at time 0, so a still frame shows them.
const char* const kPostFragment = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform int uEffect;
uniform float uTime;
uniform vec2 uParams;
out vec4 fragColor;
const float kTau = 6.2831853;

vec4 At(vec2 uv) { return texture(uSource, clamp(uv, 0.0, 1.0)); }

void main() {
    vec2 uv = vUv;
    if (uEffect == 1) {
        float t = uTime * uParams.y * kTau;
        vec2 ripple = uParams.x * vec2(sin(uv.y * 14.0 + t), cos(uv.x * 11.0 + t * 0.8));
        vec4 c = At(uv + ripple);
        // A soft glow and a faint lilac cast make it read as a dream, not as noise.
        vec2 d = vec2(0.004, 0.006);
        vec4 glow = (At(uv + ripple + vec2(d.x, 0.0)) + At(uv + ripple - vec2(d.x, 0.0)) +
                     At(uv + ripple + vec2(0.0, d.y)) + At(uv + ripple - vec2(0.0, d.y))) * 0.25;
        c = mix(c, max(c, glow), 0.6);
        float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
        c.rgb = mix(c.rgb, grey * vec3(1.05, 0.95, 1.12), 0.2);
        fragColor = c;
    } else if (uEffect == 2) {
        float t = uTime * uParams.y * kTau;
        vec2 sway = uParams.x * vec2(sin(t + uv.y * 3.0), cos(t * 0.7 + uv.x * 2.0) * 0.6);
        // Two images drifting apart: double vision.
        fragColor = mix(At(uv + sway), At(uv - sway), 0.4);
    } else {
        fragColor = At(uv);
    }
}
)";

}  // namespace tw::RenderGl::Shaders
