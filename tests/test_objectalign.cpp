// The Object Align window driven as a user drives it: pick a target, snap the selection or the
// active object, undo and redo through the host's kept copy of the operation.

#include "HostFixture.h"

#include "objectalign/ObjectAlign.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>

#include <algorithm>

namespace mudbox {
inline void PrintTo(const Vector& v, std::ostream* os) { *os << '(' << v.x << ", " << v.y << ", " << v.z << ')'; }
} // namespace mudbox

namespace {

using mudbox::Vector;

const QString kTitle = QStringLiteral("Object Align");

class ObjectAlignTest : public HostTest {
protected:
    // Looks the window up by its title right after the menu pick. EXPECT_NE is used instead of
    // ASSERT_NE because gtest's ASSERT macros only work in functions returning void. On failure
    // this returns null, so callers that go on to use the window check it again with ASSERT_NE.
    QWidget* Open()
    {
        PickMenu(QStringLiteral("Object Align"));
        QWidget* window = Window(kTitle);
        EXPECT_NE(window, nullptr);
        return window;
    }

    // Adds a unit box and only then moves it, so each test starts from known coordinates that it
    // can read back through PositionOf.
    mudbox::Geometry* AddAt(const QString& name, const Vector& position)
    {
        mudbox::Geometry* g = Add(name, minihost::MakeBox({1.0f, 1.0f, 1.0f}, true));
        g->Transform()->SetPosition(position);
        return g;
    }

    static Vector PositionOf(const mudbox::Geometry* g) { return g->Transform()->Position(); }

    /// Opens the window and picks target as the alignment target.
    QWidget* OpenWithTarget(mudbox::Geometry* target)
    {
        // The window must be open before the pick button is clicked, and the selection must hold
        // exactly the target for the pick to be accepted. The target stays selected afterwards, so
        // callers select their own objects before snapping.
        QWidget* window = Open();
        Select({target});
        Click(window, QStringLiteral("btn_add_align_target"));
        return window;
    }

    QLabel* TargetLabel(QWidget* window) { return Child<QLabel>(window, QStringLiteral("lbl_align_target_name")); }
};

// ---- the axis table, with undo and redo ----

struct AxisCase {
    // Object name of the button to click, reused (minus its prefix) as the test name suffix.
    const char* button;
    Vector expected; // object at (1, 2, 3), target at (7, 8, 9)
};

// gtest prints a failing parameter through this, so only the button name shows instead of the raw
// bytes of the struct.
void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.button; }

class AxisSnap : public ObjectAlignTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(AxisSnap, TakesTheAxisFromTheGoalAndUndoRedoReplayTheRecord)
{
    mudbox::Geometry* target = AddAt("Target", {7, 8, 9});
    mudbox::Geometry* object = AddAt("Object", {1, 2, 3});
    QWidget* window = OpenWithTarget(target);
    Select({object});

    Click(window, GetParam().button);
    EXPECT_EQ(PositionOf(object), GetParam().expected);
    EXPECT_EQ(PositionOf(target), Vector(7, 8, 9));
    // A single click leaves exactly one undo record, whatever the button.
    EXPECT_EQ(host().UndoDepth(), 1);

    ASSERT_TRUE(host().Undo());
    // Undo puts the object back at the position saved in the record, not just back along one axis.
    EXPECT_EQ(PositionOf(object), Vector(1, 2, 3));

    // Moved by other means between undo and redo: the redo still starts from the record, and
    // replays the same axis, although the host redoes through its own streamed copy.
    object->Transform()->SetPosition({-4, -5, -6});
    // Worked case for btn_align_target_X: after the move to (-4, -5, -6), redo yields (7, 2, 3),
    // not (7, -5, -6), so the other axes also come from the record.
    ASSERT_TRUE(host().Redo());
    EXPECT_EQ(PositionOf(object), GetParam().expected);
    ASSERT_TRUE(host().Undo());
    // Undo after the redo returns to (1, 2, 3), so the manual move to (-4, -5, -6) is lost, not
    // restored.
    EXPECT_EQ(PositionOf(object), Vector(1, 2, 3));
}

// Target buttons copy the target's value on their axis and origin buttons set it to zero. XYZ does
// all three axes. Example: X with the object at (1, 2, 3) and the target at (7, 8, 9) gives (7, 2,
// 3).
INSTANTIATE_TEST_SUITE_P(Buttons, AxisSnap,
                         ::testing::Values(AxisCase{"btn_align_target_X", {7, 2, 3}},
                                           AxisCase{"btn_align_target_Y", {1, 8, 3}},
                                           AxisCase{"btn_align_target_Z", {1, 2, 9}},
                                           AxisCase{"btn_align_target_XYZ", {7, 8, 9}},
                                           AxisCase{"btn_align_origin_X", {0, 2, 3}},
                                           AxisCase{"btn_align_origin_Y", {1, 0, 3}},
                                           AxisCase{"btn_align_origin_Z", {1, 2, 0}},
                                           AxisCase{"btn_align_origin_XYZ", {0, 0, 0}}),
                         [](const ::testing::TestParamInfo<AxisCase>& info) {
                             // For example, "btn_align_origin_Y" becomes "align_origin_Y", which
                             // holds only the letters, digits and underscores gtest accepts in
                             // names.
                             return std::string(info.param.button).substr(4); // drop "btn_"
                         });

// ---- what moves ----

TEST_F(ObjectAlignTest, ThreeSelectedObjectsSnapToTheOriginInOneUndoStep)
{
    mudbox::Geometry* a = AddAt("A", {1, 2, 3});
    mudbox::Geometry* b = AddAt("B", {-4, 5, -6});
    // 0.5 and 0.25 are exact in binary floating point, so the exact EXPECT_EQ on the restored
    // value holds.
    mudbox::Geometry* c = AddAt("C", {0.5f, 0.25f, 8});
    QWidget* window = Open();
    Select({a, b, c});

    // Origin snaps need no target, so the window is used without picking one.
    Click(window, "btn_align_origin_XYZ");
    for (const mudbox::Geometry* g : {a, b, c}) EXPECT_EQ(PositionOf(g), Vector(0, 0, 0));
    EXPECT_EQ(host().UndoDepth(), 1);

    ASSERT_TRUE(host().Undo());
    EXPECT_EQ(PositionOf(a), Vector(1, 2, 3));
    EXPECT_EQ(PositionOf(b), Vector(-4, 5, -6));
    EXPECT_EQ(PositionOf(c), Vector(0.5f, 0.25f, 8));
    // The single undo removes the one record that covered all three objects, leaving the depth at
    // zero.
    EXPECT_EQ(host().UndoDepth(), 0);
}

TEST_F(ObjectAlignTest, TheSelectionMovesOrElseTheActiveObjectAlone)
{
    mudbox::Geometry* selected = AddAt("Selected", {1, 1, 1});
    mudbox::Geometry* active = AddAt("Active", {2, 2, 2});
    mudbox::Geometry* bystander = AddAt("Bystander", {3, 3, 3});
    QWidget* window = Open();
    // The active object is set before any selection, so the first snap shows that a non-empty
    // selection takes precedence over it.
    scene()->SetActiveGeometry(active);

    Select({selected});
    Click(window, "btn_align_origin_Y");
    EXPECT_EQ(PositionOf(selected), Vector(1, 0, 1));
    EXPECT_EQ(PositionOf(active), Vector(2, 2, 2)) << "the active object is not added to a selection";

    // With nothing selected, the click falls back to the active object only. The bystander is
    // neither, so it stays put.
    Select({});
    Click(window, "btn_align_origin_Y");
    EXPECT_EQ(PositionOf(active), Vector(2, 0, 2));
    EXPECT_EQ(PositionOf(selected), Vector(1, 0, 1));
    EXPECT_EQ(PositionOf(bystander), Vector(3, 3, 3));
    // Two clicks give two separate records.
    EXPECT_EQ(host().UndoDepth(), 2);
}

TEST_F(ObjectAlignTest, TheTargetInsideTheSelectionStaysWhereItIs)
{
    mudbox::Geometry* target = AddAt("Target", {7, 8, 9});
    mudbox::Geometry* a = AddAt("A", {1, 2, 3});
    mudbox::Geometry* b = AddAt("B", {4, 5, 6});
    QWidget* window = OpenWithTarget(target);
    Select({a, target, b});

    // The target is part of the selection but keeps (7, 8, 9), while both other objects take its
    // position, all in one record.
    Click(window, "btn_align_target_XYZ");
    EXPECT_EQ(PositionOf(target), Vector(7, 8, 9));
    EXPECT_EQ(PositionOf(a), Vector(7, 8, 9));
    EXPECT_EQ(PositionOf(b), Vector(7, 8, 9));
    EXPECT_EQ(host().UndoDepth(), 1);
}

TEST_F(ObjectAlignTest, ATargetMovedAfterItWasPickedIsSnappedToWhereItIsNow)
{
    mudbox::Geometry* target = AddAt("Target", {7, 8, 9});
    mudbox::Geometry* object = AddAt("Object", {1, 2, 3});
    QWidget* window = OpenWithTarget(target);
    // The target is moved after being picked, and the snap uses its position at click time, so the
    // window keeps the object and not a copy of its coordinates.
    target->Transform()->SetPosition({-1, -2, -3});
    Select({object});

    Click(window, "btn_align_target_XYZ");
    EXPECT_EQ(PositionOf(object), Vector(-1, -2, -3));
}

TEST_F(ObjectAlignTest, AGeometryTakenOutOfTheSceneIsSkippedByUndoAndRedo)
{
    mudbox::Geometry* a = AddAt("A", {1, 2, 3});
    mudbox::Geometry* gone = AddAt("Gone", {4, 5, 6});
    mudbox::Geometry* c = AddAt("C", {7, 8, 9});
    QWidget* window = Open();
    Select({a, gone, c});
    Click(window, "btn_align_origin_X");

    // The object is detached after the snap but before the undo.
    scene()->DetachGeometry(gone);
    ASSERT_TRUE(host().Undo());
    EXPECT_EQ(PositionOf(a), Vector(1, 2, 3));
    EXPECT_EQ(PositionOf(c), Vector(7, 8, 9));
    // Undo skips the detached object, so it keeps the snapped x of 0 from (4, 5, 6).
    EXPECT_EQ(PositionOf(gone), Vector(0, 5, 6)) << "outside the scene: left as it was";

    // Redo skips it as well. Only a and c get x = 0 again.
    ASSERT_TRUE(host().Redo());
    EXPECT_EQ(PositionOf(a), Vector(0, 2, 3));
    EXPECT_EQ(PositionOf(c), Vector(0, 8, 9));
}

// ---- the target ----

TEST_F(ObjectAlignTest, PickingATargetNeedsExactlyOneSelectedObject)
{
    mudbox::Geometry* first = AddAt("First", {7, 8, 9});
    mudbox::Geometry* second = AddAt("Second", {-7, -8, -9});
    mudbox::Geometry* object = AddAt("Object", {1, 2, 3});
    QWidget* window = Open();
    QLabel* label = TargetLabel(window);

    // An empty selection is refused too. It produces the first of the two messages checked below,
    // and the label stays at its default, disabled state.
    Select({});
    Click(window, "btn_add_align_target");
    EXPECT_EQ(label->text(), "Add an alignment target");
    EXPECT_FALSE(label->isEnabled());

    Select({first});
    Click(window, "btn_add_align_target");
    EXPECT_EQ(label->text(), "First");
    EXPECT_TRUE(label->isEnabled());

    // Two selected objects are refused, and the earlier target "First" is kept.
    Select({second, object});
    Click(window, "btn_add_align_target");
    EXPECT_EQ(label->text(), "First");
    EXPECT_TRUE(label->isEnabled());
    EXPECT_EQ(MessageTexts(), QStringList({"Please select 1 object.", "Please select 1 object."}));

    Select({object});
    Click(window, "btn_align_target_XYZ");
    EXPECT_EQ(PositionOf(object), Vector(7, 8, 9)) << "the refused pick kept the earlier target";
}

TEST_F(ObjectAlignTest, ClearingTheTargetResetsTheLabelAndRefusesTargetSnaps)
{
    mudbox::Geometry* target = AddAt("Target", {7, 8, 9});
    mudbox::Geometry* object = AddAt("Object", {1, 2, 3});
    QWidget* window = OpenWithTarget(target);

    // Clearing returns the label to the same text and disabled state as a fresh window.
    Click(window, "btn_clear_align_target");
    EXPECT_EQ(TargetLabel(window)->text(), "Add an alignment target");
    EXPECT_FALSE(TargetLabel(window)->isEnabled());

    Select({object});
    // With no target, the snap reports a message, moves nothing and records no undo step.
    Click(window, "btn_align_target_X");
    EXPECT_EQ(MessageTexts(), QStringList({"Please add an alignment target."}));
    EXPECT_EQ(PositionOf(object), Vector(1, 2, 3));
    EXPECT_EQ(host().UndoDepth(), 0);
}

TEST_F(ObjectAlignTest, ATargetThatLeftTheSceneIsClearedAndNeverRead)
{
    mudbox::Geometry* target = AddAt("Target", {7, 8, 9});
    mudbox::Geometry* object = AddAt("Object", {1, 2, 3});
    QWidget* window = OpenWithTarget(target);
    // The target leaves the scene after being picked. The next snap notices this, drops the target
    // and resets the label.
    scene()->DetachGeometry(target);
    Select({object});

    Click(window, "btn_align_target_Z");
    EXPECT_EQ(MessageTexts(), QStringList({"Please add an alignment target."}));
    EXPECT_EQ(PositionOf(object), Vector(1, 2, 3));
    EXPECT_EQ(host().UndoDepth(), 0);
    EXPECT_EQ(TargetLabel(window)->text(), "Add an alignment target");
    EXPECT_FALSE(TargetLabel(window)->isEnabled());

    // Back in the scene it is still forgotten: the user picks it again.
    scene()->InsertGeometry(target, 0);
    // After the target is reinserted, a second refusal is reported (two messages in total) and the
    // object stays at (1, 2, 3).
    Click(window, "btn_align_target_Z");
    EXPECT_EQ(MessageTexts().size(), 2);
    EXPECT_EQ(PositionOf(object), Vector(1, 2, 3));
}

// ---- refusals: one message each, in order, and nothing else ----

TEST_F(ObjectAlignTest, RefusedSnapsReportInOrderAndLeaveNoTrace)
{
    AddAt("Idle", {1, 2, 3}); // in the scene, neither selected nor active
    mudbox::Geometry* target = AddAt("Target", {7, 8, 9});
    QWidget* window = Open();
    Select({});

    Click(window, "btn_align_target_Y");   // no target: reported before the empty selection
    Click(window, "btn_align_origin_XYZ"); // nothing selected, nothing active
    Select({target});
    Click(window, "btn_add_align_target");
    Select({});
    Click(window, "btn_align_target_X"); // a target, but nothing to move

    // One message per refused click, in click order. The pick at 278 succeeds and adds none.
    EXPECT_EQ(MessageTexts(), QStringList({"Please add an alignment target.", "Please select an object to align.",
                                           "Please select an object to align."}));
    // Every refusal uses the same message title.
    for (const minihost::Message& m : host().Messages()) EXPECT_EQ(m.title, "Tarvex Error");
    // Refused snaps trigger no redraw, no refresh and no undo record.
    EXPECT_EQ(host().RedrawCount(), 0);
    EXPECT_EQ(host().RefreshCount(), 0);
    EXPECT_EQ(host().UndoDepth(), 0);
}

TEST_F(ObjectAlignTest, ASnapRedrawsAndRefreshesOnApplyAndOnceMore)
{
    mudbox::Geometry* object = AddAt("Object", {1, 2, 3});
    QWidget* window = Open();
    Select({object});
    Click(window, "btn_align_origin_X");
    // One accepted snap gives two redraws and two refreshes, and no message.
    EXPECT_EQ(host().RedrawCount(), 2);
    EXPECT_EQ(host().RefreshCount(), 2);
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// ---- the window ----

TEST_F(ObjectAlignTest, TheWindowIsBuilt250By170FromItsForm)
{
    // Built directly and never shown, so its size is the one the form asks for, before any
    // widening by the layout (compare with the check on width below).
    const ObjectAlign unshown(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    EXPECT_EQ(unshown.size(), QSize(250, 170));
    EXPECT_EQ(unshown.windowTitle(), kTitle);
}

TEST_F(ObjectAlignTest, ReopeningGivesAFreshFloatingWindowWithNoTarget)
{
    mudbox::Geometry* target = AddAt("Target", {7, 8, 9});
    mudbox::Geometry* object = AddAt("Object", {1, 2, 3});
    QWidget* first = OpenWithTarget(target);
    PickMenu("Object Align");
    // A second menu pick while the window is open reuses it instead of making a new one.
    EXPECT_EQ(Window(kTitle), first) << "a second pick shows the same window";
    Close(first);
    // WA_DeleteOnClose (checked below) means closing destroys the window, so the title lookup
    // finds nothing.
    EXPECT_EQ(Window(kTitle), nullptr);

    QWidget* window = Open();
    ASSERT_NE(window, nullptr);
    auto* dock = qobject_cast<QDockWidget*>(window);
    ASSERT_NE(dock, nullptr);
    EXPECT_STREQ(window->metaObject()->className(), "ObjectAlign");
    EXPECT_TRUE(dock->isFloating());
    EXPECT_EQ(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    // The window asks for 250 by 170; once shown, Qt widens it to its layout's minimum: the
    // scroll area's own minimum width of 250 plus the form's margins of 5 on either side.
    EXPECT_EQ(window->height(), 170);
    // std::max accepts either outcome: the requested 250 when the minimum is smaller, or the
    // layout minimum when it is larger.
    EXPECT_EQ(window->width(), std::max(250, window->minimumWidth()));
    // The fresh window does not inherit the target picked in the closed one. The snap below is
    // refused for that reason.
    EXPECT_EQ(TargetLabel(window)->text(), "Add an alignment target");
    EXPECT_FALSE(TargetLabel(window)->isEnabled());

    Select({object});
    Click(window, "btn_align_target_XYZ");
    EXPECT_EQ(MessageTexts(), QStringList({"Please add an alignment target."}));
}

/// One line per layout item, indented by depth: object name, then what the form fixes.
void DescribeItem(QLayoutItem* item, int depth, QStringList& lines);

// Writes one line for the layout, indented one space per depth, with its margins and, for
// horizontal layouts only, their spacing. It then describes each item one level deeper through
// DescribeItem.
void DescribeLayout(QLayout* layout, int depth, QStringList& lines)
{
    const QMargins m = layout->contentsMargins();
    QString line = QString(depth, ' ') + layout->objectName() +
                   QStringLiteral(" margins %1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
    if (qobject_cast<QHBoxLayout*>(layout)) line += QStringLiteral(" spacing %1").arg(layout->spacing());
    lines << line;
    for (int i = 0; i < layout->count(); ++i) DescribeItem(layout->itemAt(i), depth + 1, lines);
}

// Adds visible text for buttons, labels and group boxes. Minimum and maximum sizes are added only
// when they differ from Qt's defaults, and "disabled" only when the widget is disabled. A scroll
// area's inner widget is not an item of any layout, so it is described explicitly before the
// widget's own layout.
void DescribeWidget(QWidget* widget, int depth, QStringList& lines)
{
    QString line = QString(depth, ' ') + widget->objectName();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) line += " \"" + button->text() + '"';
    if (auto* label = qobject_cast<QLabel*>(widget)) line += " \"" + label->text() + '"';
    if (auto* group = qobject_cast<QGroupBox*>(widget)) line += " \"" + group->title() + '"';
    if (widget->minimumSize() != QSize(0, 0))
        line += QStringLiteral(" min %1x%2").arg(widget->minimumWidth()).arg(widget->minimumHeight());
    if (widget->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
        line += QStringLiteral(" max %1x%2").arg(widget->maximumWidth()).arg(widget->maximumHeight());
    if (!widget->isEnabled()) line += " disabled";
    auto* scroll = qobject_cast<QScrollArea*>(widget);
    if (scroll) line += QStringLiteral(" frame %1 resizable %2").arg(scroll->frameShape()).arg(scroll->widgetResizable());
    lines << line;
    if (scroll) DescribeWidget(scroll->widget(), depth + 1, lines);
    if (widget->layout()) DescribeLayout(widget->layout(), depth + 1, lines);
}

// Assumes each item is a widget, a layout or a spacer. Any other kind would leave the spacer
// pointer null.
void DescribeItem(QLayoutItem* item, int depth, QStringList& lines)
{
    if (item->widget()) return DescribeWidget(item->widget(), depth, lines);
    if (item->layout()) return DescribeLayout(item->layout(), depth, lines);
    const QSpacerItem* spacer = item->spacerItem();
    // Size policies are printed as enum integers, which the test rebuilds from QSizePolicy
    // constants so that both sides format the same way.
    lines << QString(depth, ' ') + QStringLiteral("spacer %1x%2 policy %3/%4")
                                       .arg(spacer->sizeHint().width())
                                       .arg(spacer->sizeHint().height())
                                       .arg(spacer->sizePolicy().horizontalPolicy())
                                       .arg(spacer->sizePolicy().verticalPolicy());
}

TEST_F(ObjectAlignTest, TheFormHoldsEveryWidgetInItsPlace)
{
    QWidget* window = Open();
    ASSERT_NE(window, nullptr);
    auto* content = qobject_cast<QDockWidget*>(window)->widget();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->objectName(), "ObjectAlignForm");
    EXPECT_EQ(content->windowTitle(), kTitle);

    QStringList lines;
    // Starts at depth 0 from the content widget's layout, so the dock itself is not part of the
    // listing.
    DescribeLayout(content->layout(), 0, lines);
    const int fixed = QSizePolicy::Fixed, minimum = QSizePolicy::Minimum, expanding = QSizePolicy::Expanding;
    const QString hspacer = QStringLiteral("spacer 5x20 policy %1/%2").arg(fixed).arg(minimum);
    const QString vspacer = QStringLiteral("spacer 20x0 policy %1/%2").arg(minimum).arg(expanding);
    // Each leading space is one level of nesting, in the order that DescribeLayout walks the form.
    const QStringList expected = {
        "vlay_form margins 5,5,5,5",
        " scroll_area min 250x0 frame 0 resizable 1",
        "  scroll_contents",
        "   vlay_contents margins 5,5,5,5",
        "    grp_align_target \"Snap to Target\"",
        "     vlay_grp_align_target margins 5,5,5,5",
        "      hlay_align_target margins 0,0,0,0 spacing 0",
        "       btn_add_align_target \"+\" min 24x24 max 24x24",
        "       btn_clear_align_target \"-\" min 24x24 max 24x24",
        "       " + hspacer,
        "       lbl_align_target_name \"Add an alignment target\" disabled",
        "      hlay_align_target_buttons margins 0,0,0,0 spacing 0",
        "       btn_align_target_X \"X\"",
        "       btn_align_target_Y \"Y\"",
        "       btn_align_target_Z \"Z\"",
        "       btn_align_target_XYZ \"XYZ\"",
        "    grp_align_origin \"Snap to Origin\"",
        "     vlay_grp_align_origin margins 5,5,5,5",
        "      hlay_align_origin_buttons margins 0,0,0,0 spacing 0",
        "       btn_align_origin_X \"X\"",
        "       btn_align_origin_Y \"Y\"",
        "       btn_align_origin_Z \"Z\"",
        "       btn_align_origin_XYZ \"XYZ\"",
        "    " + vspacer,
    };
    // The whole list is compared in order, so any added, removed, reordered or resized widget
    // fails this test.
    EXPECT_EQ(lines, expected);
}

} // namespace
