// Random sequences of what a user can do, checked after every step against the rules every tool
// must keep: an error box changes nothing, a success adds exactly its undo steps, every undo gives
// back the scene as it was before the step it takes back, and undoing everything gives back the
// initial scene bit for bit.
//
// TARVEX_SOAK_SEED and TARVEX_SOAK_SEQUENCES (environment) run a longer soak from a given seed;
// a failure prints the seed of its sequence so it can be replayed alone, and TARVEX_SOAK_TRACE
// prints each seed as it starts (for a crash or a runaway).
#include "HostFixture.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QMainWindow>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <sstream>

namespace {

/// Everything of the scene that undo must give back exactly.
struct ObjectState {
    // Snapshot sorts by id, so two snapshots match object for object whatever order the scene
    // holds them in.
    std::uint32_t id;
    QString name;
    std::uint32_t px, py, pz; // position bits
    bool shown, secondary;
    // Compared by address, so an undo passes only if it brings back the very mesh object that was
    // current; meshHash covers that mesh's contents.
    const mudbox::Mesh* level;
    std::uint64_t meshHash;

    // Every field takes part, so any change of name, visibility, secondary flag, position, level
    // or mesh content makes two states differ.
    bool operator==(const ObjectState& o) const
    {
        return id == o.id && name == o.name && px == o.px && py == o.py && pz == o.pz && shown == o.shown &&
               secondary == o.secondary && level == o.level && meshHash == o.meshHash;
    }
};

// Copies the float's bytes into an integer, so comparing and hashing see the exact bits: -0 and 0
// differ, and a NaN equals itself.
std::uint32_t Bits(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Folds the mesh type, each vertex's position bits and flags, and each face's selection and corner
// indices into one 64-bit value, one 32-bit word at a time, by xor and then multiply.
std::uint64_t HashMesh(const mudbox::Mesh* mesh)
{
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint32_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(mesh->Type());
    for (std::uint32_t v = 0; v < mesh->VertexCount(); ++v) {
        const mudbox::Vertex& r = mesh->VertexData(v);
        mix(Bits(r.position.x));
        mix(Bits(r.position.y));
        mix(Bits(r.position.z));
        mix(r.flags);
    }
    for (std::uint32_t f = 0; f < mesh->FaceCount(); ++f) {
        mix(mesh->IsFaceSelected(f));
        for (int c = 0; c < mesh->CornersPerFace(); ++c) mix(mesh->Index(f, std::uint32_t(c)));
    }
    return h;
}

// Records every geometry the scene holds, hashing its current level when there is one and storing
// 0 when there is none.
std::vector<ObjectState> Snapshot(mudbox::Scene* scene)
{
    std::vector<ObjectState> objects;
    for (std::uint32_t i = 0; i < scene->GeometryCount(); ++i) {
        const mudbox::Geometry* g = scene->GeometryAt(i);
        const mudbox::Vector p = g->Transform()->Position();
        objects.push_back({g->ID(), g->Name(), Bits(p.x), Bits(p.y), Bits(p.z), g->Shown(), g->Secondary(),
                           g->CurrentLevel(), g->CurrentLevel() ? HashMesh(g->CurrentLevel()) : 0});
    }
    std::sort(objects.begin(), objects.end(), [](const ObjectState& a, const ObjectState& b) { return a.id < b.id; });
    return objects;
}

// Text of ids, names and flags for failure messages; positions and meshes are left out.
std::string Describe(const std::vector<ObjectState>& objects)
{
    std::ostringstream out;
    for (const ObjectState& o : objects)
        out << o.id << ':' << o.name.toStdString() << (o.shown ? "" : " hidden") << (o.secondary ? " secondary" : "")
            << "; ";
    return out.str();
}

/// Undo steps a successful click of that button adds (an absent name adds none).
int StepsOf(const QString& button, QWidget* window)
{
    // A DynaCut click adds two steps when the split box in the same window is checked, and one
    // otherwise; a missing box counts as unchecked.
    if (button == "btn_dynacut") {
        auto* split = window->findChild<QCheckBox*>("chk_dynacut_split");
        return split && split->isChecked() ? 2 : 1;
    }
    static const QStringList actions = {"btn_dynaskin", "btn_bool_union", "btn_bool_difference",
                                        "btn_bool_intersection", "btn_sweep", "btn_extract"};
    // Each listed action and each align button adds one step; any other button is expected to add
    // none.
    if (actions.contains(button) || button.startsWith("btn_align_target_") || button.startsWith("btn_align_origin_"))
        return 1;
    return 0;
}

// Plays a user from one seed. It builds a scene, then takes random steps through the menu and the
// tool windows, recording the scene at each undo depth in m_history and keeping the first broken
// rule in m_failure. Every choice comes from m_rng in a fixed order, so a seed replays the same
// sequence.
class RandomUser {
public:
    RandomUser(std::uint32_t seed, minihost::Host& host) : m_rng(seed), m_host(host) {}

    // Adds two to five objects of random shape, face type, size and placement, picks faces on
    // about half of them, then makes a random selection and may add curves.
    void BuildScene()
    {
        const int objects = Pick(2, 5);
        for (int i = 0; i < objects; ++i) {
            const bool quads = Chance(0.5);
            const float size = float(Pick(6, 16));
            minihost::MeshData data;
            switch (Pick(0, 3)) {
            case 0: data = minihost::MakeBox({size, size * 0.8f, size * 1.2f}, quads); break;
            case 1: data = minihost::MakeSphere(size * 0.5f, 4, quads); break;
            case 2: data = minihost::MakeTorus(size * 0.5f, size * 0.2f, 8, quads); break;
            default: data = minihost::MakeGrid(size, size, 3, 3, quads); break;
            }
            mudbox::Geometry* g = m_host.AddObject(QString("object%1").arg(i), data);
            g->Transform()->SetPosition({Coord(), Coord(), Coord()});
            if (Chance(0.5)) g->Transform()->SetRotation({Angle(), Angle(), Angle()});
            if (Chance(0.3)) g->Transform()->SetScale({0.5f + Unit(), 0.5f + Unit(), 0.5f + Unit()});
            if (Chance(0.5)) {
                const std::uint32_t faces = g->CurrentLevel()->FaceCount();
                std::vector<std::uint32_t> picked;
                for (std::uint32_t f = 0; f < faces; ++f)
                    if (Chance(0.3)) picked.push_back(f);
                m_host.SelectFaces(g, picked);
            }
        }
        SelectRandomly();
        // Bit 0 adds a view curve of 3 to 12 points on a jittered circle, bit 1 a surface curve; a
        // pick of 3 adds both.
        const int curves = Pick(0, 3); // none, a view curve, a surface curve, or both
        if (curves & 1) {
            mudbox::MudboxCurve* c = m_host.Scene()->AddCurve(mudbox::MudboxCurve::OnView, true);
            const int n = Pick(3, 12);
            for (int i = 0; i < n; ++i) {
                const double a = 2 * 3.14159265 * i / n;
                c->AddPoint({float(0.4 * std::cos(a) + 0.2 * Unit()), float(0.4 * std::sin(a)), 0.0f});
            }
        }
        if (curves & 2) {
            mudbox::MudboxCurve* c = m_host.Scene()->AddCurve(mudbox::MudboxCurve::OnSurface, Chance(0.3));
            const int n = Pick(1, 10);
            for (int i = 0; i < n; ++i) {
                const double a = 0.3 * i;
                const mudbox::Vector normal(float(std::cos(a)), float(std::sin(a)), 0.0f);
                // About one point in twenty gets a zero normal, so tools also meet curves with
                // some normals missing.
                c->AddPoint(normal * 8.0f, Chance(0.95) ? normal : mudbox::Vector());
            }
        }
    }

    /// One random user step; returns a short description for the failure trace.
    std::string Step(bool allowRemovals)
    {
        // Out of 100: 10 open a window, 4 close one, 26 set a widget, 35 click a button, 7
        // reselect, 8 undo, 7 redo, and the last 3 remove a geometry when removals are allowed.
        const int kind = Pick(0, 99);
        if (kind < 10) return OpenWindow();
        if (kind < 14) return CloseWindow();
        if (kind < 40) return SetWidget();
        if (kind < 75) return ClickButton();
        if (kind < 82) return SelectRandomly();
        if (kind < 90) {
            const int n = Pick(1, 3);
            for (int i = 0; i < n; ++i)
                if (m_host.Undo()) CheckHistory("undo");
            return "undo " + std::to_string(n);
        }
        if (kind < 97) {
            const int n = Pick(1, 3);
            for (int i = 0; i < n; ++i)
                if (m_host.Redo()) CheckHistory("redo");
            return "redo " + std::to_string(n);
        }
        // The geometry is detached from the scene directly, not through the plug-in; from then on
        // the history checks stop.
        if (allowRemovals && m_host.Scene()->GeometryCount() > 0) {
            mudbox::Geometry* g = m_host.Scene()->GeometryAt(std::uint32_t(Pick(0, int(m_host.Scene()->GeometryCount()) - 1)));
            m_host.Scene()->DetachGeometry(g);
            m_removed = true;
            return "remove " + g->Name().toStdString();
        }
        return "nothing";
    }

    /// Takes the scene as it is now as the one before any undo step.
    void StartHistory() { m_history.assign(1, Snapshot(m_host.Scene())); }

    /// After an undo or redo, the scene must be the one last seen at this undo depth: before the
    /// step the undo took back, or after the step the redo gave again.
    void CheckHistory(const char* what)
    {
        if (m_removed) return; // a removal behind the plug-in's back changes what undo can restore
        const std::size_t depth = std::size_t(m_host.UndoDepth());
        // A depth beyond the recorded history means undo or redo reached a step that no click was
        // seen to add.
        if (depth >= m_history.size()) {
            if (m_failure.empty()) m_failure = std::string(what) + " reached a depth with no step behind it";
            return;
        }
        const auto now = Snapshot(m_host.Scene());
        // A depth reached between the steps of one click has no scene yet: its first visit records
        // one, and later visits must match it.
        std::optional<std::vector<ObjectState>>& seen = m_history[depth];
        if (!seen) {
            seen = now;
        } else if (*seen != now && m_failure.empty()) {
            m_failure = std::string(what) + " to depth " + std::to_string(depth) +
                        " did not give back the scene of that depth\n  expected: " + Describe(*seen) +
                        "\n  now: " + Describe(now);
        }
    }

    bool Removed() const { return m_removed; }
    const std::string& Failure() const { return m_failure; }

private:
    // Both bounds are inclusive, so Pick(0, n - 1) indexes a list of n.
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(m_rng); }
    float Unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_rng); }
    float Coord() { return std::uniform_real_distribution<float>(-10.0f, 10.0f)(m_rng); }
    float Angle() { return std::uniform_real_distribution<float>(-180.0f, 180.0f)(m_rng); }

    // Visible top-level windows with a title, other than the main window, count as tool windows.
    static std::vector<QWidget*> ToolWindows()
    {
        std::vector<QWidget*> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QMainWindow*>(w) && !w->windowTitle().isEmpty()) windows.push_back(w);
        // Qt lists top-level widgets in address order; sorting by title keeps a seed replayable.
        std::sort(windows.begin(), windows.end(),
                  [](const QWidget* a, const QWidget* b) { return a->windowTitle() < b->windowTitle(); });
        return windows;
    }

    std::string OpenWindow()
    {
        const QStringList items = m_host.MenuItems("Tarvex");
        if (items.isEmpty()) return "no menu";
        const QString item = items[Pick(0, int(items.size()) - 1)];
        m_host.PickMenuItem("Tarvex", item);
        // A user often sets the options first: without this, a check box is toggled so rarely
        // that actions with Replace Source Objects off (hidden sources that undo must keep
        // hidden) hardly ever run.
        std::string toggled;
        for (QCheckBox* c : Widgets<QCheckBox>())
            if (Chance(0.3)) {
                // The click lands 4 pixels from the left edge at mid-height, so the box toggles
                // through a mouse event as a user's click would.
                QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(4, c->height() / 2));
                toggled += ", toggle " + c->objectName().toStdString();
            }
        return "open " + item.toStdString() + toggled;
    }

    std::string CloseWindow()
    {
        const std::vector<QWidget*> windows = ToolWindows();
        if (windows.empty()) return "close nothing";
        QWidget* w = windows[std::size_t(Pick(0, int(windows.size()) - 1))];
        const std::string title = w->windowTitle().toStdString();
        w->close();
        // Runs pending deferred deletes now, so a window deleted on close is gone before the next
        // step lists windows.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return "close " + title;
    }

    template <typename T>
    std::vector<T*> Widgets()
    {
        std::vector<T*> found;
        for (QWidget* w : ToolWindows())
            for (T* child : w->findChildren<T*>())
                if (child->isEnabled() && child->isVisibleTo(w)) found.push_back(child);
        return found;
    }

    std::string SetWidget()
    {
        switch (Pick(0, 4)) {
        case 0: {
            const auto spins = Widgets<QSpinBox>();
            if (spins.empty()) break;
            QSpinBox* s = spins[std::size_t(Pick(0, int(spins.size()) - 1))];
            // Coarse densities only: the point is the state machine, not the voxels.
            const int hi = s->objectName() == "spin_density" ? std::min(s->maximum(), 3) : s->maximum();
            s->setValue(Pick(s->minimum(), hi));
            // setValue alone does not emit editingFinished, so the signal is raised as if the user
            // had finished typing.
            QMetaObject::invokeMethod(s, "editingFinished");
            return "set " + s->objectName().toStdString() + " " + std::to_string(s->value());
        }
        case 1: {
            const auto spins = Widgets<QDoubleSpinBox>();
            if (spins.empty()) break;
            QDoubleSpinBox* s = spins[std::size_t(Pick(0, int(spins.size()) - 1))];
            // Sizes stay at the scale of the scene (a tube of radius 800 remeshed at a coarse density
            // is gigabytes of voxels): the point is the state machine, not the memory.
            const double hi = s->objectName() == "dspin_radius" || s->objectName() == "dspin_surface_offset" ||
                                      s->objectName() == "dspin_thickness"
                                  ? std::min(s->maximum(), 5.0)
                                  : s->maximum();
            // A uniform value between the minimum and the cap.
            s->setValue(s->minimum() + (hi - s->minimum()) * Unit());
            QMetaObject::invokeMethod(s, "editingFinished");
            return "set " + s->objectName().toStdString() + " " + std::to_string(s->value());
        }
        case 2: {
            const auto boxes = Widgets<QCheckBox>();
            if (boxes.empty()) break;
            QCheckBox* c = boxes[std::size_t(Pick(0, int(boxes.size()) - 1))];
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(4, c->height() / 2));
            return "toggle " + c->objectName().toStdString();
        }
        case 3: {
            const auto combos = Widgets<QComboBox>();
            if (combos.empty()) break;
            QComboBox* c = combos[std::size_t(Pick(0, int(combos.size()) - 1))];
            c->setCurrentIndex(Pick(0, c->count() - 1));
            return "choose " + c->objectName().toStdString() + " " + c->currentText().toStdString();
        }
        default: {
            const auto sliders = Widgets<QSlider>();
            if (sliders.empty()) break;
            QSlider* s = sliders[std::size_t(Pick(0, int(sliders.size()) - 1))];
            s->setValue(Pick(s->minimum(), s->maximum()));
            return "slide " + s->objectName().toStdString();
        }
        }
        return "set nothing";
    }

    std::string ClickButton()
    {
        std::vector<QAbstractButton*> buttons;
        // Check boxes are left to SetWidget and OpenWindow, so only the other buttons are clicked
        // here.
        for (QAbstractButton* b : Widgets<QAbstractButton>())
            if (!qobject_cast<QCheckBox*>(b)) buttons.push_back(b);
        if (buttons.empty()) return "click nothing";
        QAbstractButton* b = buttons[std::size_t(Pick(0, int(buttons.size()) - 1))];
        const QString name = b->objectName();
        QWidget* window = b->window();
        const int expected = StepsOf(name, window);
        // The scene, undo depth and message count before the click are what the rules below
        // compare against.
        const auto before = Snapshot(m_host.Scene());
        const int depth = m_host.UndoDepth();
        const std::size_t messages = m_host.Messages().size();

        QTest::mouseClick(b, Qt::LeftButton);

        const std::size_t newMessages = m_host.Messages().size() - messages;
        const int added = m_host.UndoDepth() - depth;
        std::ostringstream problem;
        // One click may raise at most one message. With a message the action failed, so it must
        // add no undo step and leave the scene as it was. Without one, the click must add exactly
        // what StepsOf counts, 2 for a split DynaCut.
        if (newMessages > 1) problem << newMessages << " messages from one click";
        if (newMessages == 1) {
            if (added != 0) problem << "an error box with " << added << " undo steps";
            if (Snapshot(m_host.Scene()) != before) problem << "an error box changed the scene";
        } else if (added != expected) {
            problem << "a click without an error box added " << added << " undo steps instead of " << expected;
        }
        if (!problem.str().empty() && m_failure.empty())
            m_failure = problem.str() + " (" + name.toStdString() + ")" +
                        (newMessages ? ": " + m_host.Messages().back().text.toStdString() : "");
        if (added > 0) {
            // The new steps replace whatever redo held; the scene between the steps of one click
            // (a split's first part) is learned when an undo first reaches it.
            m_history.resize(std::size_t(depth) + 1);
            m_history[std::size_t(depth)] = before;
            m_history.resize(std::size_t(depth + added));
            m_history.push_back(Snapshot(m_host.Scene()));
        }
        return "click " + name.toStdString();
    }

    std::string SelectRandomly()
    {
        // A user picks what the view shows: a source hidden by a DynaTools result stays unpicked.
        mudbox::Scene* scene = m_host.Scene();
        // Each shown geometry is selected with chance 0.4, and with chance 0.8 one of them becomes
        // active; otherwise none is active.
        std::vector<mudbox::Geometry*> shown;
        for (std::uint32_t i = 0; i < scene->GeometryCount(); ++i)
            if (scene->GeometryAt(i)->Shown()) shown.push_back(scene->GeometryAt(i));
        std::vector<mudbox::Geometry*> selection;
        for (mudbox::Geometry* g : shown)
            if (Chance(0.4)) selection.push_back(g);
        scene->SetSelection(selection);
        const int count = int(shown.size());
        scene->SetActiveGeometry(count > 0 && Chance(0.8) ? shown[std::size_t(Pick(0, count - 1))] : nullptr);
        return "select " + std::to_string(selection.size());
    }

    // Seeded once in the constructor; it is the only source of random choices.
    std::mt19937 m_rng;
    minihost::Host& m_host;
    bool m_removed = false;
    std::string m_failure;
    /// The scene at each undo depth, where it is known.
    std::vector<std::optional<std::vector<ObjectState>>> m_history;
};

// Resident size from the second field of statm, counted in 4096-byte pages, for the soak trace; 0
// when the file cannot be read.
long ResidentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4096 / (1024 * 1024);
}

// A variable that is unset or is not an unsigned number gives the fallback.
std::uint32_t EnvNumber(const char* name, std::uint32_t fallback)
{
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const std::uint32_t n = value.toUInt(&ok);
    return ok ? n : fallback;
}

class RandomSequences : public HostTest {
protected:
    // Runs one seeded sequence of up to the given number of steps, then checks undo and redo
    // across the whole history.
    void RunSequence(std::uint32_t seed, bool allowRemovals, int steps)
    {
        if (qEnvironmentVariableIsSet("TARVEX_SOAK_TRACE"))
            std::fprintf(stderr, "sequence %u%s, %ld MB resident\n", unsigned(seed),
                         allowRemovals ? " with removals" : "", ResidentMegabytes());
        // Every sequence starts with no window open, so a seed replays alone.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!qobject_cast<QMainWindow*>(w)) w->close();
        // Closed windows are deleted here, before the host resets, so none carries over into this
        // sequence.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        host().Reset();
        RandomUser user(seed, host());
        user.BuildScene();
        // The built scene becomes depth 0, the one a full undo must return to.
        user.StartHistory();
        const auto initial = Snapshot(scene());
        std::vector<std::string> trace;
        for (int i = 0; i < steps; ++i) {
            trace.push_back(user.Step(allowRemovals));
            if (qEnvironmentVariableIsSet("TARVEX_SOAK_TRACE_STEPS"))
                std::fprintf(stderr, "  %s, %ld MB\n", trace.back().c_str(), ResidentMegabytes());
            // Stops at the first broken rule, so the trace ends with the step that broke it.
            if (!user.Failure().empty()) break;
        }
        std::string replay = "seed " + std::to_string(seed) + (allowRemovals ? " with removals" : "") + ":";
        for (const std::string& s : trace) replay += " | " + s;
        // The replay text holds the seed and every step, enough to run the failing sequence alone
        // through TARVEX_SOAK_SEED with TARVEX_SOAK_SEQUENCES set to 1.
        ASSERT_TRUE(user.Failure().empty()) << user.Failure() << "\n" << replay;
        // After a removal outside the plug-in no undo is checked; reaching here without a crash is
        // the whole test.
        if (user.Removed()) return;

        const auto beforeUndo = Snapshot(scene());
        int undone = 0;
        // Undoes until nothing is left, checking each depth on the way, and counts the steps so
        // that as many redos follow.
        while (host().Undo()) {
            ++undone;
            user.CheckHistory("undo");
        }
        EXPECT_EQ(Snapshot(scene()), initial) << "undo all did not restore the scene\n  initial: "
                                              << Describe(initial) << "\n  now: " << Describe(Snapshot(scene()))
                                              << "\n" << replay;
        for (int i = 0; i < undone; ++i) {
            host().Redo();
            user.CheckHistory("redo");
        }
        // Redoing every undone step must give back the scene as it was before the undos began.
        EXPECT_EQ(Snapshot(scene()), beforeUndo) << "redo all did not give the scene back\n" << replay;
        EXPECT_TRUE(user.Failure().empty()) << user.Failure() << "\n" << replay;

    }
};

TEST_F(RandomSequences, EachUndoRestoresTheSceneBeforeItsStep)
{
    const std::uint32_t first = EnvNumber("TARVEX_SOAK_SEED", 1000);
    const std::uint32_t count = EnvNumber("TARVEX_SOAK_SEQUENCES", 200);
    // Seeds count up from the first, and the loop stops after the first failing sequence so its
    // replay line is the one reported.
    for (std::uint32_t seed = first; seed < first + count && !HasFailure(); ++seed) RunSequence(seed, false, 60);
}

TEST_F(RandomSequences, RemovalsBehindThePluginsBackNeverCrash)
{
    const std::uint32_t first = EnvNumber("TARVEX_SOAK_SEED", 5000);
    const std::uint32_t count = EnvNumber("TARVEX_SOAK_SEQUENCES", 100);
    // The same loop with removals allowed, from its own default range of seeds.
    for (std::uint32_t seed = first; seed < first + count && !HasFailure(); ++seed) RunSequence(seed, true, 60);
}

} // namespace
