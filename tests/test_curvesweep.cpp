// Curve Sweep through its real window: the form, its slots, and tubes swept along curves in
// minihost's scene, checked by what a user would check (counts, closed, watertight, volume,
// ring placement, radii, messages, undo).
#include "HostFixture.h"

#include "plugin/ToggleButton.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using mudbox::Vector;

namespace {

// The default normal for curve points, matching the fixture meshes whose faces point up +y.
const Vector Up(0.0f, 1.0f, 0.0f);

// Plain Euclidean length, used for distances between ring centres and for ring radii.
float Length(const Vector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

/// Prism volume of a regular n-gon of circumradius r over a length.
double PrismVolume(int n, double r, double length)
{
    // n isosceles triangles with apex angle 2π/n, each of area ½r²sin(2π/n), times the length; for
    // n = 8, r = 2 and a length of 10: 0.5·8·4·0.7071·10 ≈ 113.14.
    return 0.5 * n * r * r * std::sin(2.0 * M_PI / n) * length;
}

} // namespace

// Adds Curve Sweep helpers to the host fixture: opening the window, drawing curves, typing into
// fields, sweeping, and reading rings from the resulting mesh. The ring helpers assume that ring
// r's n vertices are stored consecutively from index r·n, with any cap vertices after all the
// rings, which the tests below rely on throughout.
class CurveSweepTest : public HostTest {
  protected:
    // A missing window has already failed the test here, and the null is passed on to the caller.
    QWidget* Open()
    {
        PickMenu(QStringLiteral("Curve Sweep"));
        QWidget* window = Window(QStringLiteral("Curve Sweep"));
        EXPECT_NE(window, nullptr);
        return window;
    }

    /// A curve drawn on a surface facing +y (unless other normals are given).
    mudbox::MudboxCurve* AddCurve(const std::vector<Vector>& points, bool closed = false,
                                  const std::vector<Vector>& normals = {})
    {
        // Curves are always made OnSurface here; the message tests build an OnView curve directly
        // to see it refused.
        mudbox::MudboxCurve* curve = scene()->AddCurve(mudbox::MudboxCurve::OnSurface, closed);
        for (std::size_t i = 0; i < points.size(); ++i)
            curve->AddPoint(points[i], normals.empty() ? Up : normals[i]);
        return curve;
    }

    /// Points 0, step, 2 step, ... on the x axis.
    static std::vector<Vector> XLine(int count, float step = 1.0f)
    {
        std::vector<Vector> points;
        for (int i = 0; i < count; ++i)
            points.emplace_back(step * static_cast<float>(i), 0.0f, 0.0f);
        return points;
    }

    /// Replaces the field's text by typing and presses Enter, as a user would.
    static void Type(QWidget* window, const QString& name, const QString& text)
    {
        auto* box = Child<QAbstractSpinBox>(window, name);
        ASSERT_NE(box, nullptr);
        // Selecting all first makes the typed text replace the old value instead of being inserted
        // into it; Enter then finishes editing, which is when the form applies its corrections.
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Enter);
    }

    static void ChooseCurvePoints(QWidget* window)
    {
        auto* combo = Child<QComboBox>(window, QStringLiteral("cbo_div_dist_type"));
        // Key_Down moves the combo from index 0 (Even) to 1 (Curve Points); this assumes the combo
        // is still at Even, and the assertion catches any other start.
        QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentText(), QStringLiteral("Curve Points"));
    }

    static void ExpandTapering(QWidget* window)
    {
        auto* arrow = Child<ToggleButton>(window, QStringLiteral("tbtn_taper_header"));
        // Clicking only while collapsed makes the call safe to repeat; a second click would hide
        // the section again.
        if (!arrow->isToggled())
            QTest::mouseClick(arrow, Qt::LeftButton);
        ASSERT_TRUE(Child<QGroupBox>(window, QStringLiteral("grp_taper"))->isVisible());
    }

    /// Switches a middle stop row on and sets its position and factor.
    static void SetStop(QWidget* window, int row, int percent, const QString& factor)
    {
        const QString prefix = QStringLiteral("taper_stops_stop_%1").arg(row);
        // The check box comes first because the row's fields stay disabled until it is checked;
        // since middle rows start unchecked, calling this twice for one row would switch the row
        // back off.
        QTest::mouseClick(Child<QCheckBox>(window, "chk_" + prefix + "_on"), Qt::LeftButton);
        Type(window, "spin_" + prefix + "_position", QString::number(percent));
        Type(window, "dspin_" + prefix + "_factor", factor);
    }

    /// Presses "Sweep Curve"; returns the new tube (the active geometry) or null.
    mudbox::Geometry* Sweep(QWidget* window)
    {
        // A sweep counts as done only when the geometry count rises by exactly one; a message or a
        // refusal leaves it unchanged and gives null.
        const std::uint32_t before = scene()->GeometryCount();
        Click(window, QStringLiteral("btn_sweep"));
        if (scene()->GeometryCount() != before + 1)
            return nullptr;
        // The new tube is expected to be the active geometry right after the click.
        mudbox::Geometry* tube = scene()->ActiveGeometry();
        EXPECT_EQ(tube->Name(), QStringLiteral("SweepMesh"));
        return tube;
    }

    static Vector VertexAt(const mudbox::Geometry* g, std::uint32_t i)
    {
        return g->CurrentLevel()->VertexPosition(i);
    }

    /// Mean of the n vertices of ring i.
    static Vector RingCentre(const mudbox::Geometry* g, int ring, int n)
    {
        Vector sum;
        for (int j = 0; j < n; ++j)
            sum += VertexAt(g, std::uint32_t(ring * n + j));
        // For a regular ring the mean of its vertices is its centre, which is the point on the
        // swept axis.
        return sum / static_cast<float>(n);
    }

    static float RingRadius(const mudbox::Geometry* g, int ring, int n)
    {
        // Uses vertex 0 only, since every vertex of a regular n-gon lies at the same distance from
        // its centre.
        return Length(VertexAt(g, std::uint32_t(ring * n)) - RingCentre(g, ring, n));
    }

    /// Fails unless nothing was created and nothing was added to the undo history.
    void ExpectNothingCreated()
    {
        // Checks the scene, the host's whole geometry list and the undo depth, so a mesh that was
        // built but not added, or a leftover undo step, also fails.
        EXPECT_EQ(scene()->GeometryCount(), 0u);
        EXPECT_TRUE(host().AllGeometries().empty());
        EXPECT_EQ(host().UndoDepth(), 0);
    }
};

// ---------------------------------------------------------------------------------------------
// The form

/// Every object of the contents in creation order, spacer items as "-": the tree walked
/// depth-first through the layouts, each widget followed by its own layout's contents.
static void WalkLayout(const QLayout* layout, QStringList& names);

// Records the widget, then either the content of a scroll area or the widget's own layout,
// recursively.
static void WalkWidget(const QWidget* widget, QStringList& names)
{
    names << widget->objectName();
    // A scroll area's content widget is not reached through any of its layouts, so it is walked
    // directly and the walk stops there.
    if (auto* scroll = qobject_cast<const QScrollArea*>(widget)) {
        WalkWidget(scroll->widget(), names);
        return;
    }
    if (widget->layout())
        WalkLayout(widget->layout(), names);
}

static void WalkLayout(const QLayout* layout, QStringList& names)
{
    // Layouts are named too, so the list interleaves widget and layout names; an unnamed object
    // would show as an empty string.
    names << layout->objectName();
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // Each item is a widget, a nested layout or a spacer; spacers have no name, so they are
        // recorded as "-" and counted on their own.
        if (item->widget())
            WalkWidget(item->widget(), names);
        else if (item->layout())
            WalkLayout(item->layout(), names);
        else if (item->spacerItem())
            names << QStringLiteral("-");
    }
}

// Pins the whole form tree, so a moved, renamed or missing widget, layout or spacer changes the
// list.
TEST_F(CurveSweepTest, FormTreeHoldsEveryObjectInOrder)
{
    QWidget* window = Open();
    auto* contents = qobject_cast<QDockWidget*>(window)->widget();
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->objectName(), QStringLiteral("CurveSweepForm"));

    QStringList expected{"CurveSweepForm",       "vlay_form",    "scroll_area",      "scroll_contents",
                         "vlay_scroll_contents", "grp_settings", "vlay_grp_settings"};
    for (const char* row : {"radius", "sides", "surface_offset", "rotation_offset"}) {
        const QString r = QString::fromLatin1(row);
        // Radius and surface offset are double spin boxes and the other two are integer ones, as
        // their prefixes show.
        const QString field = (r == "radius" || r == "surface_offset") ? "dspin_" + r : "spin_" + r;
        expected << "hlay_" + r << "lbl_" + r << field << "-";
    }
    expected << "grp_divisions"
             << "vlay_grp_divisions"
             << "vlay_div_density"
             << "lbl_div_dist_type"
             << "hlay_div_dist_type"
             << "cbo_div_dist_type"
             << "-"
             << "lbl_div_density"
             << "hlay_div_density_sldr"
             << "sldr_div_density"
             << "lbl_div_density_value"
             << "-"
             << "hlay_cap_divisions"
             << "lbl_cap_divisions"
             << "spin_cap_divisions"
             << "-"
             << "hlay_taper_header"
             << "tbtn_taper_header"
             << "lbl_taper_header"
             << "-"
             << "grp_taper"
             << "vlay_grp_taper"
             << "chk_taper_smooth_on"
             << "lbl_taper_stops"
             << "hlay_taper_stops_header"
             << "lbl_taper_stops_header_on"
             << "lbl_taper_stops_header_stop"
             << "lbl_taper_stops_header_position"
             << "lbl_taper_stops_header_factor"
             << "-";
    // There are eleven stop rows: the fixed first and last rows show their position as a label,
    // and the nine middle rows as a spin box.
    for (const QString row : {"first", "1", "2", "3", "4", "5", "6", "7", "8", "9", "last"}) {
        const bool end = row == "first" || row == "last";
        const QString p = "taper_stops_stop_" + row;
        expected << "hlay_" + p << "chk_" + p + "_on"
                 << "lbl_" + p << (end ? "lbl_" + p + "_position" : "spin_" + p + "_position")
                 << "dspin_" + p + "_factor"
                 << "-";
    }
    expected << "btn_sweep"
             << "-";

    QStringList names;
    WalkWidget(contents, names);
    EXPECT_EQ(names, expected);
    // The 21 spacers are one in each of the 4 settings rows, 2 in the distribution rows, one each
    // after cap divisions, the taper header and the stops header, one in each of the 11 stop rows,
    // and one after the button.
    EXPECT_EQ(names.count(QStringLiteral("-")), 21);

    // Parents follow the group boxes, not the layouts.
    auto* settings = Child<QGroupBox>(window, QStringLiteral("grp_settings"));
    auto* divisions = Child<QGroupBox>(window, QStringLiteral("grp_divisions"));
    auto* taper = Child<QGroupBox>(window, QStringLiteral("grp_taper"));
    // Parents follow the nearest group box however deeply the layouts nest, so the divisions box
    // sits in settings and the taper box sits in divisions.
    EXPECT_EQ(Child<QWidget>(window, QStringLiteral("spin_sides"))->parentWidget(), settings);
    EXPECT_EQ(divisions->parentWidget(), settings);
    EXPECT_EQ(Child<QWidget>(window, QStringLiteral("tbtn_taper_header"))->parentWidget(), divisions);
    EXPECT_EQ(taper->parentWidget(), divisions);
    EXPECT_EQ(Child<QWidget>(window, QStringLiteral("dspin_taper_stops_stop_9_factor"))->parentWidget(),
              taper);
    EXPECT_EQ(Child<QWidget>(window, QStringLiteral("btn_sweep"))->parentWidget(),
              Child<QWidget>(window, QStringLiteral("scroll_contents")));

    EXPECT_EQ(settings->title(), QStringLiteral("Settings"));
    EXPECT_EQ(divisions->title(), QStringLiteral("Divisions"));
    EXPECT_TRUE(taper->title().isEmpty());
    // The taper section starts hidden until its arrow is clicked.
    EXPECT_FALSE(taper->isVisible());
    EXPECT_EQ(taper->styleSheet(), QStringLiteral("padding-top: 15px;margin-top: -15px;"));
    for (const char* name :
         {"vlay_form", "vlay_scroll_contents", "vlay_grp_settings", "vlay_grp_divisions", "vlay_grp_taper"})
        EXPECT_EQ(Child<QLayout>(window, QString::fromLatin1(name))->contentsMargins(), QMargins(5, 5, 5, 5))
            << name;
    auto* scroll = Child<QScrollArea>(window, QStringLiteral("scroll_area"));
    EXPECT_EQ(scroll->minimumSize(), QSize(250, 0));
    EXPECT_EQ(scroll->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(scroll->widgetResizable());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Curve Sweep"));
}

// A table-driven check of every label and number box: its starting text or value, range, step,
// minimum width and enabled state.
TEST_F(CurveSweepTest, WidgetsStartWithTheirTextsRangesAndDefaults)
{
    QWidget* window = Open();
    struct LabelCase {
        const char* name;
        const char* text;
        int minWidth;
        bool enabled;
    };
    const LabelCase labels[] = {
        {"lbl_radius", "Radius:", 100, true},
        {"lbl_sides", "# of Sides:", 100, true},
        {"lbl_surface_offset", "Surface Offset:", 100, true},
        {"lbl_rotation_offset", "Rotation Offset:", 100, true},
        {"lbl_div_dist_type", "Distribution Type:", 80, true},
        {"lbl_div_density", "Distribution Density (%):", 80, true},
        {"lbl_div_density_value", "50", 20, true},
        {"lbl_cap_divisions", "Cap Divisions:", 100, true},
        {"lbl_taper_header", "Tapering", 0, true},
        {"lbl_taper_stops", "Stops:", 0, true},
        {"lbl_taper_stops_header_on", "", 15, true},
        {"lbl_taper_stops_header_stop", "", 25, true},
        {"lbl_taper_stops_header_position", "Position %", 60, true},
        {"lbl_taper_stops_header_factor", "Factor", 60, true},
        {"lbl_taper_stops_stop_first", " 0:", 25, true},
        {"lbl_taper_stops_stop_first_position", "0", 60, true},
        {"lbl_taper_stops_stop_1", " 1:", 25, false},
        {"lbl_taper_stops_stop_9", " 9:", 25, false},
        {"lbl_taper_stops_stop_last", "10:", 25, true},
        {"lbl_taper_stops_stop_last_position", "100", 60, true},
    };
    for (const LabelCase& c : labels) {
        auto* label = Child<QLabel>(window, QString::fromLatin1(c.name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromLatin1(c.text)) << c.name;
        EXPECT_EQ(label->minimumSize(), QSize(c.minWidth, 0)) << c.name;
        // Labels of the middle stop rows start disabled, matching their unchecked boxes, while the
        // end rows' labels stay enabled.
        EXPECT_EQ(label->isEnabled(), c.enabled) << c.name;
    }

    struct NumberCase {
        const char* name;
        double minimum, maximum, step, value;
        int decimals; // -1 for an integer spin box
        int minWidth;
        bool enabled;
    };
    std::vector<NumberCase> numbers = {
        {"dspin_radius", 0.1, 1000, 0.01, 10, 2, 0, true},
        {"spin_sides", 4, 100, 2, 8, -1, 0, true},
        {"dspin_surface_offset", -1000, 1000, 1, 0, 2, 0, true},
        {"spin_rotation_offset", -359, 359, 1, 0, -1, 0, true},
        {"spin_cap_divisions", 2, 100, 1, 2, -1, 0, true},
        {"dspin_taper_stops_stop_first_factor", 0.1, 10, 0.01, 1, 2, 60, true},
        {"dspin_taper_stops_stop_last_factor", 0.1, 10, 0.01, 1, 2, 60, true},
    };
    for (int row = 1; row <= 9; ++row) {
        // The names live in a static list so that the const char* kept in each case outlives the
        // loop body that built it.
        static std::vector<QByteArray> names;
        names.push_back(QStringLiteral("spin_taper_stops_stop_%1_position").arg(row).toLatin1());
        // Middle rows default to positions 10, 20, …, 90, ten times the row number, within a range
        // of 1 to 100.
        numbers.push_back({names.back().constData(), 1, 100, 1, 10.0 * row, -1, 60, false});
        names.push_back(QStringLiteral("dspin_taper_stops_stop_%1_factor").arg(row).toLatin1());
        // Middle-row factors range up to 100, while the end rows only go up to 10.
        numbers.push_back({names.back().constData(), 0.1, 100, 0.01, 1, 2, 60, false});
    }
    for (const NumberCase& c : numbers) {
        const QString name = QString::fromLatin1(c.name);
        // Integer and double boxes share one table; int values compare exactly, and doubles with
        // EXPECT_DOUBLE_EQ.
        if (c.decimals < 0) {
            auto* box = Child<QSpinBox>(window, name);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->minimum(), c.minimum) << c.name;
            EXPECT_EQ(box->maximum(), c.maximum) << c.name;
            EXPECT_EQ(box->singleStep(), c.step) << c.name;
            EXPECT_EQ(box->value(), c.value) << c.name;
            EXPECT_EQ(box->minimumSize(), QSize(c.minWidth, 0)) << c.name;
            EXPECT_EQ(box->isEnabled(), c.enabled) << c.name;
        } else {
            auto* box = Child<QDoubleSpinBox>(window, name);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->decimals(), c.decimals) << c.name;
            EXPECT_DOUBLE_EQ(box->minimum(), c.minimum) << c.name;
            EXPECT_DOUBLE_EQ(box->maximum(), c.maximum) << c.name;
            EXPECT_DOUBLE_EQ(box->singleStep(), c.step) << c.name;
            EXPECT_DOUBLE_EQ(box->value(), c.value) << c.name;
            EXPECT_EQ(box->minimumSize(), QSize(c.minWidth, 0)) << c.name;
            EXPECT_EQ(box->isEnabled(), c.enabled) << c.name;
        }
    }

    auto* combo = Child<QComboBox>(window, QStringLiteral("cbo_div_dist_type"));
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Even"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Curve Points"));
    EXPECT_EQ(combo->currentIndex(), 0);

    auto* slider = Child<QSlider>(window, QStringLiteral("sldr_div_density"));
    EXPECT_EQ(slider->minimum(), 1);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->singleStep(), 1);
    EXPECT_EQ(slider->value(), 50);
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    EXPECT_EQ(slider->tickPosition(), QSlider::TicksAbove);
    EXPECT_EQ(slider->tickInterval(), 25);
    EXPECT_EQ(slider->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(slider->minimumSize(), QSize(140, 0));

    auto* smooth = Child<QCheckBox>(window, QStringLiteral("chk_taper_smooth_on"));
    EXPECT_EQ(smooth->text(), QStringLiteral("Use Catmull-Rom Smoothing"));
    EXPECT_TRUE(smooth->isChecked());
    for (const char* end : {"first", "last"}) {
        auto* on = Child<QCheckBox>(window, QStringLiteral("chk_taper_stops_stop_%1_on").arg(end));
        EXPECT_TRUE(on->isChecked()) << end;
        // The end rows are always on, and their check boxes are disabled so they cannot be
        // switched off.
        EXPECT_FALSE(on->isEnabled()) << end;
    }
    for (int row = 1; row <= 9; ++row) {
        auto* on = Child<QCheckBox>(window, QStringLiteral("chk_taper_stops_stop_%1_on").arg(row));
        EXPECT_FALSE(on->isChecked()) << row;
        EXPECT_TRUE(on->isEnabled()) << row;
        EXPECT_TRUE(on->text().isEmpty()) << row;
        EXPECT_EQ(on->minimumSize(), QSize(15, 0)) << row;
    }
    EXPECT_EQ(Child<QPushButton>(window, QStringLiteral("btn_sweep"))->text(), QStringLiteral("Sweep Curve"));
    // The arrow starts in its collapsed form.
    EXPECT_EQ(Child<QPushButton>(window, QStringLiteral("tbtn_taper_header"))->text(),
              QString(QChar(0x25B6)));
}

TEST_F(CurveSweepTest, SidesBecomeEvenAndAtLeastFourWhenEditingFinishes)
{
    QWidget* window = Open();
    auto* sides = Child<QSpinBox>(window, QStringLiteral("spin_sides"));
    const struct {
        const char* typed;
        int kept;
    } cases[] = {{"5", 4}, {"7", 6}, {"99", 98}, {"8", 8}, {"100", 100}, {"4", 4}};
    for (const auto& c : cases) {
        // Each case types over the value left by the previous one.
        sides->selectAll();
        QTest::keyClicks(sides, QString::fromLatin1(c.typed));
        // Nothing is corrected while the user is still typing.
        EXPECT_EQ(sides->value(), QString::fromLatin1(c.typed).toInt());
        QTest::keyClick(sides, Qt::Key_Enter);
        EXPECT_EQ(sides->value(), c.kept) << c.typed;
    }
    // The arrows step by two.
    Type(window, QStringLiteral("spin_sides"), QStringLiteral("8"));
    // After a value of 8, one Up step gives 10, which shows a single step of 2.
    QTest::keyClick(sides, Qt::Key_Up);
    EXPECT_EQ(sides->value(), 10);
}

// Choosing Curve Points greys out the three density controls but not cap divisions, and going back
// to Even brings them back.
TEST_F(CurveSweepTest, CurvePointsDisablesOnlyTheDensityControls)
{
    QWidget* window = Open();
    const QStringList density{"lbl_div_density", "sldr_div_density", "lbl_div_density_value"};
    ChooseCurvePoints(window);
    for (const QString& name : density)
        EXPECT_FALSE(Child<QWidget>(window, name)->isEnabled()) << name.toStdString();
    EXPECT_TRUE(Child<QWidget>(window, QStringLiteral("spin_cap_divisions"))->isEnabled());
    // Key_Up returns the combo to Even.
    QTest::keyClick(Child<QComboBox>(window, QStringLiteral("cbo_div_dist_type")), Qt::Key_Up);
    for (const QString& name : density)
        EXPECT_TRUE(Child<QWidget>(window, name)->isEnabled()) << name.toStdString();
}

TEST_F(CurveSweepTest, DensityLabelFollowsTheSlider)
{
    QWidget* window = Open();
    auto* slider = Child<QSlider>(window, QStringLiteral("sldr_div_density"));
    auto* value = Child<QLabel>(window, QStringLiteral("lbl_div_density_value"));
    // From 50, two page steps and three single steps reach 73, which implies a page step of 10.
    QTest::keyClick(slider, Qt::Key_PageUp);
    QTest::keyClick(slider, Qt::Key_PageUp);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(slider->value(), 73);
    EXPECT_EQ(value->text(), QStringLiteral("73"));
    // Home jumps to the minimum of 1, and the label follows.
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_EQ(value->text(), QStringLiteral("1"));
}

TEST_F(CurveSweepTest, TaperingArrowShowsAndHidesTheStops)
{
    QWidget* window = Open();
    auto* arrow = Child<ToggleButton>(window, QStringLiteral("tbtn_taper_header"));
    auto* taper = Child<QGroupBox>(window, QStringLiteral("grp_taper"));
    EXPECT_FALSE(taper->isVisible());
    // A full click, press then release, toggles the state once.
    QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_TRUE(taper->isVisible());
    EXPECT_EQ(arrow->text(), QString(QChar(0x25BC)));
    QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_FALSE(taper->isVisible());
    EXPECT_EQ(arrow->text(), QString(QChar(0x25B6)));
}

TEST_F(CurveSweepTest, StopRowCheckBoxEnablesItsFieldsAndKeepsTheirValues)
{
    QWidget* window = Open();
    ExpandTapering(window);
    // Each middle row is switched on, edited and switched off in turn, and the values typed while
    // it was enabled must survive disabling.
    for (int row = 1; row <= 9; ++row) {
        const QString p = QStringLiteral("taper_stops_stop_%1").arg(row);
        auto* on = Child<QCheckBox>(window, "chk_" + p + "_on");
        const QList<QWidget*> fields{Child<QWidget>(window, "lbl_" + p),
                                     Child<QWidget>(window, "spin_" + p + "_position"),
                                     Child<QWidget>(window, "dspin_" + p + "_factor")};
        QTest::mouseClick(on, Qt::LeftButton);
        ASSERT_TRUE(on->isChecked()) << row;
        for (QWidget* field : fields)
            EXPECT_TRUE(field->isEnabled()) << field->objectName().toStdString();
        Type(window, "spin_" + p + "_position", QString::number(5 + row));
        // 42.5 is above the end rows' maximum of 10 but within the middle rows' maximum of 100.
        Type(window, "dspin_" + p + "_factor", QStringLiteral("42.5"));
        QTest::mouseClick(on, Qt::LeftButton);
        for (QWidget* field : fields)
            EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
        EXPECT_EQ(Child<QSpinBox>(window, "spin_" + p + "_position")->value(), 5 + row);
        EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(window, "dspin_" + p + "_factor")->value(), 42.5);
        // The other rows are not touched.
        const QString other = QStringLiteral("lbl_taper_stops_stop_%1").arg(row % 9 + 1);
        // row % 9 + 1 picks the next row and wraps from 9 to 1; that row is still off, because
        // each row is switched back off before the loop moves on.
        EXPECT_FALSE(Child<QWidget>(window, other)->isEnabled());
    }
    // The end rows cannot be switched off.
    QTest::mouseClick(Child<QCheckBox>(window, QStringLiteral("chk_taper_stops_stop_first_on")),
                      Qt::LeftButton);
    // The click on the disabled box leaves it checked.
    EXPECT_TRUE(Child<QCheckBox>(window, QStringLiteral("chk_taper_stops_stop_first_on"))->isChecked());
}

// Edits many fields, closes the window and reopens it; since the window deletes itself on close,
// the new one must show every default again.
TEST_F(CurveSweepTest, MenuRaisesTheOpenWindowAndANewWindowHasEveryDefault)
{
    QWidget* window = Open();
    PickMenu(QStringLiteral("Curve Sweep"));
    // Picking the menu again raises the same window instead of building a second.
    EXPECT_EQ(Window(QStringLiteral("Curve Sweep")), window);
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    auto* dock = qobject_cast<QDockWidget*>(window);
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isFloating());
    EXPECT_EQ(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    Type(window, QStringLiteral("dspin_radius"), QStringLiteral("3.5"));
    Type(window, QStringLiteral("spin_sides"), QStringLiteral("12"));
    ChooseCurvePoints(window);
    QTest::keyClick(Child<QSlider>(window, QStringLiteral("sldr_div_density")), Qt::Key_End);
    ExpandTapering(window);
    // Row 4 gets position 33 and factor 2 before closing, so the fresh window's 40 shows that
    // nothing was kept.
    SetStop(window, 4, 33, QStringLiteral("2"));

    Close(window);
    EXPECT_EQ(Window(QStringLiteral("Curve Sweep")), nullptr);
    QWidget* fresh = Open();
    EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(fresh, QStringLiteral("dspin_radius"))->value(), 10.0);
    EXPECT_EQ(Child<QSpinBox>(fresh, QStringLiteral("spin_sides"))->value(), 8);
    EXPECT_EQ(Child<QComboBox>(fresh, QStringLiteral("cbo_div_dist_type"))->currentIndex(), 0);
    EXPECT_TRUE(Child<QWidget>(fresh, QStringLiteral("sldr_div_density"))->isEnabled());
    EXPECT_EQ(Child<QSlider>(fresh, QStringLiteral("sldr_div_density"))->value(), 50);
    EXPECT_EQ(Child<QLabel>(fresh, QStringLiteral("lbl_div_density_value"))->text(), QStringLiteral("50"));
    EXPECT_FALSE(Child<QGroupBox>(fresh, QStringLiteral("grp_taper"))->isVisible());
    EXPECT_FALSE(Child<QCheckBox>(fresh, QStringLiteral("chk_taper_stops_stop_4_on"))->isChecked());
    EXPECT_FALSE(Child<QWidget>(fresh, QStringLiteral("spin_taper_stops_stop_4_position"))->isEnabled());
    // 40 is row 4's default position, not the 33 typed before closing.
    EXPECT_EQ(Child<QSpinBox>(fresh, QStringLiteral("spin_taper_stops_stop_4_position"))->value(), 40);
}

// ---------------------------------------------------------------------------------------------
// The tube

TEST_F(CurveSweepTest, CountsOfOpenAndClosedTubes)
{
    // An open tube has rings × sides vertices and (rings − 1) × sides quads in its band, plus two
    // caps. Each cap adds capDivisions − 1 inner rings and closes the innermost ring with a fan of
    // sides / 2 quads around a centre vertex, or with a single quad when there are 4 sides. A
    // closed tube has no caps and as many faces as vertices.
    const struct Case {
        const char* name;
        int points;
        bool closed;
        const char* sides;
        const char* capDivisions;
        std::uint32_t vertices, faces;
    } cases[] = {
        // 5 rings of 8; each cap one inner ring of 8 plus a centre: 40 + 2 * 9; 32 band quads + 2 * (8 + 4).
        {"five samples, 8 sides, 2 cap divisions", 5, false, "8", "2", 58, 56},
        // No centre vertex: the innermost ring is closed by one quad.
        {"four sides", 5, false, "4", "2", 20 + 2 * 4, 16 + 2 * (4 + 1)},
        // Two inner rings of 6, a centre, 12 ring quads and a fan of 3.
        {"three cap divisions, six sides", 5, false, "6", "3", 30 + 2 * 13, 24 + 2 * 15},
        {"two samples", 2, false, "8", "2", 16 + 18, 8 + 24},
        // A closed curve of 4 points gives 5 samples: S * n of each.
        {"closed", 4, true, "8", "2", 5 * 8, 5 * 8},
        {"closed, four sides", 4, true, "4", "5", 5 * 4, 5 * 4},
    };
    // The host is reset and a fresh window opened for each case, and the window is closed at the
    // end, so no setting carries over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host().Reset();
        QWidget* window = Open();
        // A square in the xz plane for the closed curves, a straight line for the open ones.
        if (c.closed)
            AddCurve({{0, 0, 0}, {10, 0, 0}, {10, 0, -10}, {0, 0, -10}}, true);
        else
            AddCurve(XLine(c.points, 2.5f));
        // With Curve Points the ring count follows the point count (one extra for a closed curve),
        // whatever the length.
        ChooseCurvePoints(window);
        Type(window, QStringLiteral("spin_sides"), QString::fromLatin1(c.sides));
        Type(window, QStringLiteral("spin_cap_divisions"), QString::fromLatin1(c.capDivisions));
        Type(window, QStringLiteral("dspin_radius"), QStringLiteral("1"));
        const mudbox::Geometry* tube = Sweep(window);
        ASSERT_NE(tube, nullptr);
        const mudbox::Mesh* mesh = tube->CurrentLevel();
        // Every tube is an all-quad mesh.
        EXPECT_EQ(mesh->Type(), mudbox::Topology::typeQuadric);
        EXPECT_EQ(mesh->VertexCount(), c.vertices);
        EXPECT_EQ(mesh->FaceCount(), c.faces);
        const minihost::MeshStats stats = minihost::Measure(tube);
        EXPECT_TRUE(stats.closed);
        EXPECT_TRUE(stats.watertight);
        EXPECT_GT(stats.volume, 0.0);
        Close(window);
    }
}

TEST_F(CurveSweepTest, OpenTubeIsAClosedPrismWoundOutward)
{
    QWidget* window = Open();
    // Two points 10 apart at the default density 50 give a spacing of 2, so the straight axis
    // carries 6 rings.
    AddCurve(XLine(2, 10.0f));
    Type(window, QStringLiteral("dspin_radius"), QStringLiteral("2"));
    const mudbox::Geometry* tube = Sweep(window);
    ASSERT_NE(tube, nullptr);
    const minihost::MeshStats stats = minihost::Measure(tube);
    EXPECT_TRUE(stats.closed);
    EXPECT_TRUE(stats.watertight);
    // Flat caps on a straight axis: exactly the octagonal prism.
    EXPECT_NEAR(stats.volume, PrismVolume(8, 2.0, 10.0), 1e-4 * PrismVolume(8, 2.0, 10.0));
    // Added as one undoable step: undo takes it out, redo puts it back as the active object.
    EXPECT_EQ(host().UndoDepth(), 1);
    // The pivot sits at the tube's centroid, checked along x, the direction of the axis.
    EXPECT_NEAR(tube->Transform()->Pivot().x, stats.centroid.x, 1e-4);
    ASSERT_TRUE(host().Undo());
    EXPECT_EQ(scene()->GeometryCount(), 0u);
    ASSERT_TRUE(host().Redo());
    ASSERT_EQ(scene()->GeometryCount(), 1u);
    EXPECT_EQ(scene()->ActiveGeometry()->Name(), QStringLiteral("SweepMesh"));
}

TEST_F(CurveSweepTest, CurvedTubeVolumeIsCloseToItsRings)
{
    // A quarter circle of radius 20 in the xz plane, sampled evenly: the tube's volume is that
    // of a torus section, (polygon area) x (arc length) up to the chords.
    std::vector<Vector> points;
    for (int i = 0; i <= 30; ++i) {
        // 31 points from angle 0 to π/2 on a circle of radius 20, running from +x toward −z.
        const double a = M_PI / 2 * i / 30;
        points.emplace_back(float(20 * std::cos(a)), 0.0f, float(-20 * std::sin(a)));
    }
    QWidget* window = Open();
    AddCurve(points);
    Type(window, QStringLiteral("dspin_radius"), QStringLiteral("2"));
    Type(window, QStringLiteral("spin_sides"), QStringLiteral("16"));
    const mudbox::Geometry* tube = Sweep(window);
    ASSERT_NE(tube, nullptr);
    const minihost::MeshStats stats = minihost::Measure(tube);
    EXPECT_TRUE(stats.closed);
    EXPECT_TRUE(stats.watertight);
    // The 16-gon's area is 0.5·16·4·sin(π/8) ≈ 12.25, times an arc length of 10π ≈ 31.42, which is
    // about 384.7; the chords and the flat caps are left to the 2 % tolerance.
    const double expected = PrismVolume(16, 2.0, 20 * M_PI / 2);
    EXPECT_NEAR(stats.volume, expected, 0.02 * expected);
}

TEST_F(CurveSweepTest, RingVertexZeroPointsAlongTheNormalTurnedByTheRotation)
{
    const struct {
        const char* rotation;
        Vector direction; // of vertex 0 from the ring's centre, for tangent +x and normal +y
    } cases[] = {{"0", {0, 1, 0}}, {"90", {0, 0, 1}}, {"-90", {0, 0, -1}}, {"180", {0, -1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        host().Reset();
        QWidget* window = Open();
        AddCurve(XLine(3, 4.0f));
        ChooseCurvePoints(window);
        // Rotations are typed as signed degrees, within the box's range of −359 to 359.
        Type(window, QStringLiteral("spin_rotation_offset"), QString::fromLatin1(c.rotation));
        const mudbox::Geometry* tube = Sweep(window);
        ASSERT_NE(tube, nullptr);
        for (int ring = 0; ring < 3; ++ring) {
            // Curve Points on three points 4 apart puts the ring centres at x = 0, 4 and 8, which
            // are subtracted to leave the radial offset.
            const Vector offset = VertexAt(tube, std::uint32_t(ring * 8)) - Vector(4.0f * ring, 0, 0);
            EXPECT_NEAR(offset.x, 10 * c.direction.x, 1e-4);
            EXPECT_NEAR(offset.y, 10 * c.direction.y, 1e-4);
            EXPECT_NEAR(offset.z, 10 * c.direction.z, 1e-4);
            // Vertex 1 follows by the right-hand rule about the tangent (+x).
            const Vector next = VertexAt(tube, std::uint32_t(ring * 8 + 1)) - Vector(4.0f * ring, 0, 0);
            // Turns vertex 0's offset by π/4 about +x; for rotation 0, (0, 10, 0) becomes (0,
            // 7.07, 7.07), the same sense in which a rotation of 90 carries vertex 0 from +y to
            // +z.
            const Vector turned(0,
                                offset.y * std::cos(float(M_PI / 4)) - offset.z * std::sin(float(M_PI / 4)),
                                offset.y * std::sin(float(M_PI / 4)) + offset.z * std::cos(float(M_PI / 4)));
            EXPECT_NEAR(next.y, turned.y, 1e-4);
            EXPECT_NEAR(next.z, turned.z, 1e-4);
        }
        EXPECT_GT(minihost::Measure(tube).volume, 0.0);
        Close(window);
    }
}

TEST_F(CurveSweepTest, SurfaceOffsetMovesTheAxisAlongTheNormal)
{
    // Normals tilted toward +z: the axis moves along them, not along the world's up.
    const Vector n(0.0f, 0.6f, 0.8f);
    for (const char* offset : {"3", "-3"}) {
        SCOPED_TRACE(offset);
        host().Reset();
        QWidget* window = Open();
        // The normal (0, 0.6, 0.8) has unit length, so an offset of 3 moves the axis by (0, 1.8,
        // 2.4).
        AddCurve(XLine(3, 5.0f), false, {n, n, n});
        ChooseCurvePoints(window);
        Type(window, QStringLiteral("dspin_surface_offset"), QString::fromLatin1(offset));
        const mudbox::Geometry* tube = Sweep(window);
        ASSERT_NE(tube, nullptr);
        // The typed text read back as a number, so each expected centre is that number times the
        // normal.
        const float a = QString::fromLatin1(offset).toFloat();
        for (int ring = 0; ring < 3; ++ring) {
            const Vector centre = RingCentre(tube, ring, 8);
            // The axis keeps the curve's x positions and is only shifted across the curve.
            EXPECT_NEAR(centre.x, 5.0f * ring, 1e-4);
            EXPECT_NEAR(centre.y, a * n.y, 1e-4);
            EXPECT_NEAR(centre.z, a * n.z, 1e-4);
        }
        // The cap's centre vertex (the last vertex) carries the offset too.
        const Vector centre = VertexAt(tube, tube->CurrentLevel()->VertexCount() - 1);
        EXPECT_NEAR(centre.y, a * n.y, 1e-4);
        EXPECT_NEAR(centre.z, a * n.z, 1e-4);
        Close(window);
    }
}

TEST_F(CurveSweepTest, ClosedCurveJoinsItsLastRingToTheFirst)
{
    QWidget* window = Open();
    AddCurve({{0, 0, 0}, {10, 0, 0}, {10, 0, -10}, {0, 0, -10}}, true);
    Type(window, QStringLiteral("dspin_radius"), QStringLiteral("1"));
    const mudbox::Geometry* tube = Sweep(window);
    ASSERT_NE(tube, nullptr);
    // Density 50 on a 40-long square: 20 steps of 2, 21 samples.
    const std::uint32_t rings = tube->CurrentLevel()->VertexCount() / 8;
    EXPECT_EQ(rings, 21u);
    EXPECT_EQ(tube->CurrentLevel()->FaceCount(), rings * 8);
    const Vector first = RingCentre(tube, 0, 8), last = RingCentre(tube, int(rings) - 1, 8);
    // The last ring repeats the first at the curve's start, which is the origin.
    EXPECT_NEAR(Length(last - first), 0.0f, 1e-4);
    EXPECT_NEAR(Length(first), 0.0f, 1e-4);
    const minihost::MeshStats stats = minihost::Measure(tube);
    EXPECT_TRUE(stats.closed);
    EXPECT_TRUE(stats.watertight);
    EXPECT_GT(stats.volume, 0.0);
}

// ---------------------------------------------------------------------------------------------
// Sampling, seen in the rings

TEST_F(CurveSweepTest, EvenSamplingPlacesRingsAtWholeSteps)
{
    // ringX holds the expected ring centres along x; its size also sets the expected ring count.
    const struct Case {
        const char* name;
        float length;
        int densityKeys; // Key_Home then this many Key_Right from 1, or -1 to keep 50
        std::vector<float> ringX;
    } cases[] = {
        {"density 50 on a line of 10: spacing 2", 10.0f, -1, {0, 2, 4, 6, 8, 10}},
        {"spacing 100 longer than the curve: start and end", 10.0f, 0, {0, 10}},
        // 6.5 / 3 steps: the running sums leave the last remainder a hair below the step; the
        // tube still reaches the end, once.
        {"rounding at the end", 6.5f, -1, {0, 6.5f / 3, 13.0f / 3, 6.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host().Reset();
        QWidget* window = Open();
        // A straight two-point line of the case's length, so ring centres can be checked by x
        // alone.
        AddCurve(XLine(2, c.length));
        if (c.densityKeys >= 0) {
            auto* slider = Child<QSlider>(window, QStringLiteral("sldr_div_density"));
            // Home sets density 1, which gives the spacing of 100 in the second case.
            QTest::keyClick(slider, Qt::Key_Home);
            for (int i = 0; i < c.densityKeys; ++i)
                QTest::keyClick(slider, Qt::Key_Right);
        }
        const mudbox::Geometry* tube = Sweep(window);
        ASSERT_NE(tube, nullptr);
        // An open tube with 8 sides and 2 cap divisions has 18 cap vertices (9 per cap), so the
        // rest divided by 8 counts the rings.
        const std::uint32_t rings = (tube->CurrentLevel()->VertexCount() - 18) / 8;
        ASSERT_EQ(rings, c.ringX.size());
        for (std::uint32_t i = 0; i < rings; ++i) {
            const Vector centre = RingCentre(tube, int(i), 8);
            EXPECT_NEAR(centre.x, c.ringX[i], 1e-4) << i;
            EXPECT_NEAR(centre.y, 0.0f, 1e-4) << i;
        }
        // Compared exactly rather than within a tolerance: the end ring must use the end point as
        // is, even where the summed steps of 6.5/3 fall short by rounding.
        EXPECT_EQ(VertexAt(tube, (rings - 1) * 8).x, c.length); // the end ring sits exactly on the end
        Close(window);
    }
}

TEST_F(CurveSweepTest, CurvePointsPutOneRingOnEachControlPoint)
{
    const std::vector<Vector> points{{0, 0, 0}, {3, 0, 0}, {3, 0, -7}, {9, 0, -8}};
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        host().Reset();
        QWidget* window = Open();
        AddCurve(points, closed);
        ChooseCurvePoints(window);
        const mudbox::Geometry* tube = Sweep(window);
        ASSERT_NE(tube, nullptr);
        // A closed curve gets one extra ring back on its first point, so 4 points make 5 rings,
        // and no caps.
        const std::uint32_t rings = closed ? 5 : 4;
        EXPECT_EQ(tube->CurrentLevel()->VertexCount(), rings * 8 + (closed ? 0 : 18));
        for (std::uint32_t i = 0; i < rings; ++i) {
            // i % 4 maps ring 4 of the closed tube back to point 0.
            const Vector expected = points[i % points.size()];
            EXPECT_NEAR(Length(RingCentre(tube, int(i), 8) - expected), 0.0f, 1e-4) << i;
        }
        Close(window);
    }
}

TEST_F(CurveSweepTest, EvenSamplingOrthogonalisesTheFirstNormalOfAnOpenCurve)
{
    // The surface normal at the start leans along the curve; the first ring stands upright
    // instead, with vertex 0 along the normal's part across the curve (not rescaled).
    QWidget* window = Open();
    const Vector leaning(0.6f, 0.8f, 0.0f);
    AddCurve(XLine(2, 10.0f), false, {leaning, Up});
    const mudbox::Geometry* tube = Sweep(window);
    ASSERT_NE(tube, nullptr);
    const Vector v0 = VertexAt(tube, 0);
    EXPECT_NEAR(v0.x, 0.0f, 1e-5);
    // The leaning normal (0.6, 0.8, 0) loses its part along +x and keeps (0, 0.8, 0), so vertex 0
    // sits 10 × 0.8 = 8 up rather than 10.
    EXPECT_NEAR(v0.y, 10 * 0.8f, 1e-4);
    EXPECT_NEAR(v0.z, 0.0f, 1e-5);
}

// ---------------------------------------------------------------------------------------------
// Tapering, seen in the ring radii (Curve Points on a line of 11 points, one every 1: sample i
// sits at i / 10 of the length)

TEST_F(CurveSweepTest, TaperingScalesTheRingsBetweenTheStops)
{
    struct Stop {
        int row, percent;
        const char* factor;
    };
    // In the linear cases each factor is interpolated between the two neighbouring stops, sorted
    // by position; with 11 samples over 0 to 100 %, sample i lies at 10·i %.
    const struct Case {
        const char* name;
        bool smooth;
        const char* firstFactor;
        const char* lastFactor;
        // In the out-of-order case the rows sort to 20 % → 2 and 80 % → 3, between end factors of
        // 1; sample 3 at 30 % lies a sixth of the way from 20 to 80, giving 2 + 1/6, and sample 9
        // at 90 % lies halfway from 3 down to 1, giving 2.
        std::vector<Stop> stops;
        std::vector<float> factors; // expected at samples 0..10
    } cases[] = {
        {"defaults keep the radius, smoothed", true, "1", "1", {}, std::vector<float>(11, 1.0f)},
        {"defaults keep the radius, linear", false, "1", "1", {}, std::vector<float>(11, 1.0f)},
        {"end factors 1 and 2 grow linearly",
         false,
         "1",
         "2",
         {},
         {1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f}},
        {"rows out of order are sorted",
         false,
         "1",
         "1",
         {{1, 80, "3"}, {2, 20, "2"}},
         {1.0f, 1.5f, 2.0f, 2.0f + 1 / 6.0f, 2.0f + 2 / 6.0f, 2.5f, 2.0f + 4 / 6.0f, 2.0f + 5 / 6.0f, 3.0f,
          2.0f, 1.0f}},
        {"the lower row wins a shared position",
         false,
         "1",
         "1",
         {{3, 50, "2"}, {5, 50, "4"}},
         {1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f, 1.8f, 1.6f, 1.4f, 1.2f, 1.0f}},
        {"a row at 100 % is ignored",
         false,
         "1",
         "2",
         {{1, 100, "5"}},
         {1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f}},
        // Rows at 50 % and 51 %: the sample at 50 % ends the interval before them and the one at
        // 60 % lies in the interval after 51 %; nothing is extrapolated from the narrow one.
        {"stops closer than the samples",
         false,
         "1",
         "1",
         {{1, 50, "3"}, {2, 51, "5"}},
         {1.0f, 1.4f, 1.8f, 2.2f, 2.6f, 3.0f, 5.0f - 4.0f * 9 / 49, 5.0f - 4.0f * 19 / 49,
          5.0f - 4.0f * 29 / 49, 5.0f - 4.0f * 39 / 49, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host().Reset();
        QWidget* window = Open();
        AddCurve(XLine(11));
        ChooseCurvePoints(window);
        // With radius 2, each ring's radius is twice its factor, as checked below.
        Type(window, QStringLiteral("dspin_radius"), QStringLiteral("2"));
        ExpandTapering(window);
        // Smoothing starts on, so only the linear cases click it off.
        if (!c.smooth)
            QTest::mouseClick(Child<QCheckBox>(window, QStringLiteral("chk_taper_smooth_on")),
                              Qt::LeftButton);
        Type(window, QStringLiteral("dspin_taper_stops_stop_first_factor"),
             QString::fromLatin1(c.firstFactor));
        Type(window, QStringLiteral("dspin_taper_stops_stop_last_factor"), QString::fromLatin1(c.lastFactor));
        for (const Stop& s : c.stops)
            SetStop(window, s.row, s.percent, QString::fromLatin1(s.factor));
        const mudbox::Geometry* tube = Sweep(window);
        ASSERT_NE(tube, nullptr);
        // Curve Points on XLine(11) puts ring i at 10·i % of the length, matching the stop
        // positions the cases use.
        for (int i = 0; i <= 10; ++i)
            EXPECT_NEAR(RingRadius(tube, i, 8), 2.0f * c.factors[i], 1e-4) << "sample " << i;
        Close(window);
    }
}

TEST_F(CurveSweepTest, SmoothTaperMayOvershootAndIsNotClamped)
{
    // Flat at 1 up to 50 %, then a step up to 3 at 60 %: the smooth profile dips below 1 just
    // before the step and rises above 3 just after it.
    QWidget* window = Open();
    // 21 points 0.5 apart over 10 units put sample i at 5·i %, so the stops at 50 % and 60 % fall
    // on samples 10 and 12.
    AddCurve(XLine(21, 0.5f));
    ChooseCurvePoints(window);
    Type(window, QStringLiteral("dspin_radius"), QStringLiteral("1"));
    ExpandTapering(window);
    Type(window, QStringLiteral("dspin_taper_stops_stop_last_factor"), QStringLiteral("3"));
    SetStop(window, 1, 50, QStringLiteral("1"));
    SetStop(window, 2, 60, QStringLiteral("3"));
    const mudbox::Geometry* tube = Sweep(window);
    ASSERT_NE(tube, nullptr);
    // The start bounds lie outside the expected radii, so the first ring replaces both.
    float smallest = 10.0f, largest = 0.0f;
    for (int i = 0; i <= 20; ++i) {
        smallest = std::min(smallest, RingRadius(tube, i, 8));
        largest = std::max(largest, RingRadius(tube, i, 8));
    }
    EXPECT_LT(smallest, 0.999f);
    EXPECT_GT(largest, 3.001f);
    EXPECT_NEAR(RingRadius(tube, 10, 8), 1.0f, 1e-4); // on the 50 % stop
    EXPECT_NEAR(RingRadius(tube, 12, 8), 3.0f, 1e-4); // on the 60 % stop
    EXPECT_NEAR(RingRadius(tube, 20, 8), 3.0f, 1e-4);
}

TEST_F(CurveSweepTest, TaperAppliesWhetherTheSectionIsShownOrHidden)
{
    QWidget* window = Open();
    AddCurve(XLine(11));
    ChooseCurvePoints(window);
    ExpandTapering(window);
    Type(window, QStringLiteral("dspin_taper_stops_stop_last_factor"), QStringLiteral("2"));
    // A second click collapses the section after the last factor is set, so the sweep runs with
    // the group hidden.
    QTest::mouseClick(Child<ToggleButton>(window, QStringLiteral("tbtn_taper_header")), Qt::LeftButton);
    ASSERT_FALSE(Child<QGroupBox>(window, QStringLiteral("grp_taper"))->isVisible());
    const mudbox::Geometry* tube = Sweep(window);
    ASSERT_NE(tube, nullptr);
    // The default radius of 10 times factor 1 at the start and factor 2 at the end; with 11
    // points, ring 10 is the last.
    EXPECT_NEAR(RingRadius(tube, 0, 8), 10.0f, 1e-4);
    EXPECT_NEAR(RingRadius(tube, 10, 8), 20.0f, 1e-4);
}

// ---------------------------------------------------------------------------------------------
// Messages

TEST_F(CurveSweepTest, EachBadSceneGetsOneMessageAndNothingIsCreated)
{
    const QString oneCurve = QStringLiteral("Please select 1 mesh curve.");
    const QString offMesh = QStringLiteral("Some curve points are not on the mesh.");
    const QString tooShort = QStringLiteral("The curve is too short to sweep.");
    const struct Case {
        const char* name;
        // Each case builds its scene in a lambda, which runs after the host reset and after the
        // window opens.
        std::function<void()> scene;
        bool curvePoints;
        QString message;
    } cases[] = {
        {"no curve", [] {}, false, oneCurve},
        {"two curves",
         [this] {
             AddCurve(XLine(3));
             AddCurve(XLine(3));
         },
         false, oneCurve},
        {"a view curve",
         [this] {
             auto* curve = scene()->AddCurve(mudbox::MudboxCurve::OnView, false);
             curve->AddPoint({0, 0, 0});
             curve->AddPoint({0.5f, 0.5f, 0});
         },
         false, oneCurve},
        {"a point off the mesh",
         [this] {
             // A zero normal on the middle point is what marks that point as lying off the mesh.
             AddCurve(XLine(3), false, {Up, Vector(), Up});
         },
         false, offMesh},
        {"no points, even", [this] { AddCurve({}); }, false, tooShort},
        {"no points, closed", [this] { AddCurve({}, true); }, true, tooShort},
        {"one point, even", [this] { AddCurve(XLine(1)); }, false, tooShort},
        {"one point, curve points", [this] { AddCurve(XLine(1)); }, true, tooShort},
        {"one point, closed", [this] { AddCurve(XLine(1), true); }, false, tooShort},
        {"zero length, even",
         [this] {
             AddCurve({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}});
         },
         false, tooShort},
        {"zero length, curve points",
         [this] {
             AddCurve({{1, 2, 3}, {1, 2, 3}});
         },
         true, tooShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host().Reset();
        QWidget* window = Open();
        // The scene is built after the window opens, so the check happens at the click, not when
        // the window is built.
        c.scene();
        if (c.curvePoints)
            ChooseCurvePoints(window);
        Click(window, QStringLiteral("btn_sweep"));
        // Exactly one message text is expected, so a check that reports twice, or a second
        // message, also fails.
        EXPECT_EQ(MessageTexts(), QStringList{c.message});
        ASSERT_EQ(host().Messages().size(), 1u);
        EXPECT_EQ(host().Messages()[0].title, QStringLiteral("Tarvex Error"));
        // The message comes through ReportError, hence the title and value that function passes.
        EXPECT_EQ(host().Messages()[0].value, 3);
        ExpectNothingCreated();
        Close(window);
    }
}

TEST_F(CurveSweepTest, DegenerateAndOutOfRangeCurvesGetOneMessageAndNothingIsCreated)
{
    const QString tooShort = QStringLiteral("The curve is too short to sweep.");
    const QString tooLong = QStringLiteral("The curve is too long to sweep.");
    const QString tooManySteps =
        QStringLiteral("A segment of the curve is too long to divide evenly at this density.");
    const QString outOfRange = QStringLiteral("The curve's points or normals are out of range for a tube.");
    const Vector huge(0.0f, 3e38f, 0.0f);
    // A settings step that changes nothing, for cases that sweep with the window's defaults.
    const std::function<void(QWidget*)> defaults = [](QWidget*) {};
    const struct Case {
        const char* name;
        std::function<void()> scene;
        std::function<void(QWidget*)> settings;
        QString message;
    } cases[] = {
        // Every ring lies on one of two places, which no loop of tube can join: out and back,
        // or three steps around a loop one float apart, which round onto its two points.
        {"a closed curve out and back, curve points", [this] { AddCurve(XLine(2), true); }, ChooseCurvePoints,
         tooShort},
        {"a closed loop one float wide, even",
         [this] {
             // nextafter gives the next float above 1000, so the loop is one float wide.
             AddCurve({{1000, 0, 0}, {std::nextafter(1000.0f, 2000.0f), 0, 0}}, true);
         },
         defaults, tooShort},
        // The smoothed taper squares a hundredth of the length, which is 0 in floats: every
        // vertex used to come out NaN.
        {"1e-21 long, smoothed, a stop at 1 %", [this] { AddCurve(XLine(2, 1e-21f)); },
         [](QWidget* window) {
             ExpandTapering(window);
             SetStop(window, 1, 1, QStringLiteral("1"));
         },
         tooShort},
        {"normals of 3e38",
         [this, huge] {
             // 3e38 is close to the largest float (about 3.4e38), so sums or products of such
             // normals overflow to infinity.
             AddCurve(XLine(3), false, {huge, huge, huge});
         },
         defaults, outOfRange},
        {"normals of 3e38, curve points",
         [this, huge] {
             AddCurve(XLine(3), false, {huge, huge, huge});
         },
         ChooseCurvePoints, outOfRange},
        {"a point that is not a number",
         [this] {
             AddCurve({{0, 0, 0}, {std::nanf(""), 0, 0}, {2, 0, 0}});
         },
         defaults, outOfRange},
        // At density 100 the first segment needs 2^24 + 1000 steps of 1: the running sum stalls
        // and the second segment's samples used to start 999 units behind it.
        {"a segment beyond 2^24 steps",
         [this] {
             // 16778216 is 2^24 + 1000; above 2^24 a float cannot hold every integer, so adding
             // steps of 1 stops changing the sum.
             AddCurve({{0, 0, 0}, {16778216.0f, 0, 0}, {16778216.0f, 10, 0}});
         },
         [](QWidget* window) {
             // End sets the density to its maximum of 100.
             QTest::keyClick(Child<QSlider>(window, QStringLiteral("sldr_div_density")), Qt::Key_End);
         },
         tooManySteps},
        // 4.8e7 rings of 100 sides pass 2^32 - 1 vertices: refused before the walk fills memory.
        {"a tube past 32-bit indices",
         [this] {
             // Three segments of 1.6e7 make the open curve 4.8e7 long; at a spacing of 1 with 100
             // sides that is about 4.8e9 vertices, above 2^32 − 1 ≈ 4.29e9.
             AddCurve({{0, 0, 0}, {1.6e7f, 0, 0}, {1.6e7f, 1.6e7f, 0}, {0, 1.6e7f, 0}});
         },
         [](QWidget* window) {
             QTest::keyClick(Child<QSlider>(window, QStringLiteral("sldr_div_density")), Qt::Key_End);
             Type(window, QStringLiteral("spin_sides"), QStringLiteral("100"));
         },
         QStringLiteral("There is not enough memory to sweep this curve.")},
        {"points 1e20 apart: the length overflows", [this] { AddCurve(XLine(2, 1e20f)); }, defaults, tooLong},
        // 2e19 is finite, but the taper squares it beyond the float range.
        {"a length that squares beyond floats", [this] { AddCurve(XLine(3, 1e19f)); }, ChooseCurvePoints,
         tooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host().Reset();
        QWidget* window = Open();
        c.scene();
        // Settings are applied after the scene is built and before the single click.
        c.settings(window);
        Click(window, QStringLiteral("btn_sweep"));
        EXPECT_EQ(MessageTexts(), QStringList{c.message});
        // Every refusal must happen before anything is added to the scene or the undo history.
        ExpectNothingCreated();
        Close(window);
    }
}

TEST_F(CurveSweepTest, ASmallClosedLoopGetsAThreeSidedRingOfTube)
{
    // A loop of 2 units at the default spacing of 2 used to give one step, whose two rings are
    // the same: a "SweepMesh" without area or volume.
    QWidget* window = Open();
    // A square of side 0.5 at height 1, 2 units round, well under three default spacings of 2.
    AddCurve({{0, 1, 0}, {0.5f, 1, 0}, {0.5f, 1, 0.5f}, {0, 1, 0.5f}}, true);
    Type(window, QStringLiteral("dspin_radius"), QStringLiteral("0.1"));
    const mudbox::Geometry* tube = Sweep(window);
    ASSERT_NE(tube, nullptr);
    EXPECT_TRUE(MessageTexts().isEmpty());
    // Three steps of 2/3: rings at the start, on the second and third sides, and the start again.
    const mudbox::Mesh* mesh = tube->CurrentLevel();
    ASSERT_EQ(mesh->VertexCount(), 4u * 8);
    EXPECT_EQ(mesh->FaceCount(), 4u * 8);
    // Three steps of 2/3 round the 2-unit loop: the second ring is 1/6 into the second side at
    // (0.5, 1, 1/6), the third is 1/3 into the third side at (1/6, 1, 0.5), and the fourth is back
    // at the start.
    const Vector centres[] = {{0, 1, 0}, {0.5f, 1, 1.0f / 6}, {1.0f / 6, 1, 0.5f}, {0, 1, 0}};
    for (int ring = 0; ring < 4; ++ring)
        EXPECT_LT(Length(RingCentre(tube, ring, 8) - centres[ring]), 1e-5f) << ring;
    const minihost::MeshStats stats = minihost::Measure(tube);
    EXPECT_TRUE(stats.closed);
    EXPECT_TRUE(stats.watertight);
    EXPECT_GT(stats.area, 0.1);
    EXPECT_GT(stats.volume, 1e-3);
    // The one tube adds exactly one undo step.
    EXPECT_EQ(host().UndoDepth(), 1);
}
