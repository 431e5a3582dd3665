// The type registry: settings from JSON, operations with arguments, statics,
// enums, nested records and base-type lookup.
#include "core_fixture.h"

namespace tw::test {
namespace {

enum class Mood { Calm, Happy, Angry };
// The numbers must agree with the enumerators' own values, since JSON may give a mood as a name or
// as a number.
TW_REGISTER_ENUM(Mood, {{"Calm", 0}, {"Happy", 1}, {"Angry", 2}});

struct Slot {
    TW_RECORD_TYPE(Slot)
    std::string name;
    int count = 0;
    std::vector<float> weights;
};
TW_REGISTER_RECORD(Slot) {
    t.Field("name", &Slot::name);
    t.Field("count", &Slot::count);
    t.Field("weights", &Slot::weights);
}

class Settings : public Behaviour {
    TW_TYPE(Settings, Behaviour)
public:
    float speed = 1;
    bool loud = false;
    Mood mood = Mood::Calm;
    glm::vec3 offset{0.0f};
    glm::quat turn{1, 0, 0, 0};
    Color tint = Color::White;
    std::vector<Slot> slots;
    std::map<std::string, int> prices;
    static int sharedCounter;
    Slot last;
    void Take(Slot s) { last = s; }
    void SetMood(Mood m) { mood = m; }
    static void Bump(int n) { sharedCounter += n; }
};
// A static member that is not inline needs this one definition outside the class.
int Settings::sharedCounter = 0;
TW_REGISTER(Settings) {
    t.Field("speed", &Settings::speed);
    t.Field("loud", &Settings::loud);
    t.Field("mood", &Settings::mood);
    t.Field("offset", &Settings::offset);
    t.Field("turn", &Settings::turn);
    t.Field("tint", &Settings::tint);
    t.Field("slots", &Settings::slots);
    t.Field("prices", &Settings::prices);
    t.Static("sharedCounter", &Settings::sharedCounter);
    t.Op("Take", &Settings::Take);
    t.Op("SetMood", &Settings::SetMood);
    t.StaticOp("Bump", &Settings::Bump);
}

class Registry : public CoreTest {};

// Looks the field up on the object's run-time type and lets its reader write the value straight
// into the object. An unknown name is reported through err in the same way as a bad value, so
// callers need only one check.
bool Apply(Component* c, const std::string& field, const Json& v, std::string& err) {
    const FieldInfo* f = c->Type().FindField(field);
    if (!f) {
        err = "unknown setting " + field;
        return false;
    }
    return f->fromJson(c, v, nullptr, err);
}

TEST_F(Registry, SettingsReadFromJsonOrFailWithAReason) {
    auto* g = GameObject::Create("g");
    auto* s = g->AddComponent<Settings>();
    struct Case {
        const char* field;
        Json value;
        bool ok;
        const char* errPart;
    };
    // All cases act on the same object in this order, so a later success builds on earlier ones,
    // and the checks after the loop also show that failed reads left the old value.
    const Case cases[] = {
        {"speed", 2.5, true, ""},
        {"speed", "fast", false, "expected a number"},
        {"loud", true, true, ""},
        {"loud", 1, false, ""},
        {"mood", "Happy", true, ""},
        {"mood", 2, true, ""},
        {"mood", "Sad", false, "'Sad' is not a value of Mood"},
        {"offset", Json::array({1, 2, 3}), true, ""},
        {"offset", Json{{"x", 4}}, true, ""},
        {"offset", Json::array({1, 2}), false, "expected 3 numbers"},
        {"turn", Json::array({0, 90, 0}), true, ""},
        {"tint", "#FF000080", true, ""},
        {"tint", "red-ish", false, "is not a colour"},
        {"slots", Json::parse(R"([{"name":"hat","count":2,"weights":[0.5,1]}])"), true, ""},
        {"slots", Json::parse(R"([{"name":"hat","colour":2}])"), false, "colour"},
        {"prices", Json{{"bone", 5}}, true, ""},
        {"nonsense", 1, false, "unknown setting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
        std::string err;
        EXPECT_EQ(Apply(s, c.field, c.value, err), c.ok) << err;
        if (!c.ok) {
            // An empty errPart is found in every string, so those cases check only that the read
            // fails.
            EXPECT_NE(err.find(c.errPart), std::string::npos) << err;
        }
    }
    EXPECT_FLOAT_EQ(s->speed, 2.5f);
    // Happy was overwritten by the number 2, which is Angry; the failed "Sad" after it changed
    // nothing.
    EXPECT_EQ(s->mood, Mood::Angry);
    // The array set (1, 2, 3), then {"x": 4} replaced x alone. The array of two numbers failed and
    // left that result.
    EXPECT_EQ(s->offset, glm::vec3(4, 2, 3)) << "object form sets the named members only";
    // Three numbers are read as Euler angles in degrees, so [0, 90, 0] is a quarter turn about y.
    EXPECT_NEAR(Rot::ToEuler(s->turn).y, 90.0f, 1e-3);
    // The last two hex digits are alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(s->tint.a, 128 / 255.0f, 1e-3);
    ASSERT_EQ(s->slots.size(), 1u);
    // These weights come from the first slots case; the second one, with its unknown member
    // "colour", did not replace the list.
    EXPECT_EQ(s->slots[0].weights, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(s->prices.at("bone"), 5);
}

TEST_F(Registry, OperationsTakeOneArgumentOfAnyRegisteredType) {
    auto* s = GameObject::Create("g")->AddComponent<Settings>();
    std::string err;
    const OpInfo* take = s->Type().FindOp("Take");
    ASSERT_TRUE(take);
    EXPECT_EQ(take->arity, 1);
    EXPECT_TRUE(take->call(s, Json::parse(R"({"name":"bowl","count":3})"), nullptr, err)) << err;
    EXPECT_EQ(s->last.name, "bowl");
    EXPECT_TRUE(s->Type().FindOp("SetMood")->call(s, "Happy", nullptr, err));
    EXPECT_EQ(s->mood, Mood::Happy);
    // An array cannot be read as a Mood, so the call reports failure instead of running the
    // operation.
    EXPECT_FALSE(s->Type().FindOp("SetMood")->call(s, Json::array(), nullptr, err));
    const OpInfo* bump = s->Type().FindOp("Bump");
    ASSERT_TRUE(bump);
    EXPECT_TRUE(bump->isStatic);
    // The counter is shared by the whole process, so it is set to zero first and does not depend
    // on what ran before.
    Settings::sharedCounter = 0;
    // A static operation needs no object, so null is passed in its place; the static field below
    // is read in the same way.
    EXPECT_TRUE(bump->call(nullptr, 4, nullptr, err));
    EXPECT_EQ(Settings::sharedCounter, 4);
    const FieldInfo* st = s->Type().FindField("sharedCounter");
    ASSERT_TRUE(st);
    EXPECT_TRUE(st->isStatic);
    EXPECT_EQ(st->toJson(nullptr), 4);
}

TEST_F(Registry, TypesAreFoundByNameWithTheirBases) {
    const TypeInfo* s = TypeRegistry::Find("Settings");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->IsA("Behaviour"));
    EXPECT_TRUE(s->IsA("Component"));
    EXPECT_FALSE(s->IsA("Transform"));
    EXPECT_TRUE(s->FindField("enabled")) << "base fields are inherited";
    EXPECT_TRUE(TypeRegistry::Find("Transform"));
    EXPECT_EQ(TypeRegistry::Find("NoSuchType"), nullptr);
    const EnumInfo* mood = TypeRegistry::FindEnum("Mood");
    ASSERT_TRUE(mood);
    EXPECT_EQ(mood->NameOf(2), "Angry");
    // A value without a name comes back as its digits.
    EXPECT_EQ(mood->NameOf(9), "9");
    auto* g = GameObject::Create("g");
    EXPECT_NE(g->AddComponent(*s), nullptr);
    EXPECT_EQ(g->AddComponent(Component::StaticType()), nullptr) << "abstract types cannot be added";
}

TEST_F(Registry, FieldsRoundTripThroughJson) {
    auto* s = GameObject::Create("g")->AddComponent<Settings>();
    s->speed = 3;
    s->mood = Mood::Happy;
    s->offset = {1, 2, 3};
    s->turn = Rot::Euler(10, 20, 30);
    // A record inside a list, itself holding a list, checks that nested values survive the trip
    // too.
    s->slots = {Slot{"a", 1, {2}}};
    auto* t = GameObject::Create("h")->AddComponent<Settings>();
    for (const FieldInfo* f : s->Type().AllFields()) {
        // A static field is the same variable for s and t, so copying it would prove nothing.
        if (f->isStatic) continue;
        std::string err;
        EXPECT_TRUE(f->fromJson(t, f->toJson(s), nullptr, err)) << f->name << ": " << err;
    }
    EXPECT_EQ(t->mood, Mood::Happy);
    EXPECT_EQ(t->offset, s->offset);
    // The turn is compared by angle, because conversion may round and because q and -q are the
    // same rotation.
    EXPECT_LT(Rot::Angle(t->turn, s->turn), 0.01f);
    EXPECT_EQ(t->slots[0].name, "a");
}

}  // namespace
}  // namespace tw::test
