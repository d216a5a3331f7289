// The DynaTools window: one instance, its form, and the Object A / Object B pickers.

#include "HostFixture.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>

#include <algorithm>

namespace {

class DynaToolsWindow : public HostTest {
  protected:
    // The same menu pick serves both to open the window and to reopen it. Calling it again shows
    // whether an existing window is reused.
    QWidget* Open()
    {
        PickMenu("DynaTools");
        return Window("DynaTools");
    }

    static int DynaToolsWindowCount()
    {
        // A floating dock is a top-level window, so counting DynaTools docks among the top-level
        // widgets shows whether a second window was ever made.
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == "DynaTools" && qobject_cast<QDockWidget*>(w))
                ++n;
        return n;
    }

    /// Clicks a check box on its indicator (its middle may lie past a short text).
    static void ClickBox(QWidget* w, const char* name)
    {
        auto* box = Child<QCheckBox>(w, name);
        // The click goes through the mouse at the box's left edge, so the toggle happens the way a
        // user's click would, not through setChecked.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    /// The object names of a layout's items in order; a spacer shows as "spacer WxH".
    static QStringList ItemNames(QLayout* layout)
    {
        QStringList names;
        // Items that are not a widget, a layout or a spacer add no name, so the list can be
        // shorter than count().
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (item->widget())
                names << item->widget()->objectName();
            else if (item->layout())
                names << item->layout()->objectName();
            else if (QSpacerItem* s = item->spacerItem())
                names << QString("spacer %1x%2").arg(s->sizeHint().width()).arg(s->sizeHint().height());
        }
        return names;
    }

    /// Expects the label of a slot to show an empty slot.
    static void ExpectEmptySlot(QWidget* w, const char* label)
    {
        EXPECT_EQ(Child<QLabel>(w, label)->text(), "Add an object");
        // An empty slot shows placeholder text in a disabled label. A filled slot enables the
        // label.
        EXPECT_FALSE(Child<QLabel>(w, label)->isEnabled());
    }

    static void ExpectSlot(QWidget* w, const char* label, const QString& name)
    {
        EXPECT_EQ(Child<QLabel>(w, label)->text(), name);
        EXPECT_TRUE(Child<QLabel>(w, label)->isEnabled());
    }

    static void ExpectDefaults(QWidget* w)
    {
        // The defaults are density 1, replace on, mirror None, split off, and both slots empty.
        // They are checked on first open and again after close and reopen.
        EXPECT_EQ(Child<QSpinBox>(w, "spin_density")->value(), 1);
        EXPECT_TRUE(Child<QCheckBox>(w, "chk_replace")->isChecked());
        EXPECT_EQ(Child<QComboBox>(w, "cbo_dynacut_mirror")->currentText(), "None");
        EXPECT_FALSE(Child<QCheckBox>(w, "chk_dynacut_split")->isChecked());
        ExpectEmptySlot(w, "lbl_obj_A_name");
        ExpectEmptySlot(w, "lbl_obj_B_name");
    }
};

TEST_F(DynaToolsWindow, OpensOnceFloatingAndKeepsItsSettingsUntilClosed)
{
    QWidget* w = Open();
    ASSERT_NE(w, nullptr);
    auto* dock = qobject_cast<QDockWidget*>(w);
    ASSERT_NE(dock, nullptr);
    EXPECT_STREQ(w->metaObject()->className(), "DynaTools");
    EXPECT_TRUE(dock->isFloating());
    EXPECT_EQ(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // Closing deletes the window, so a later open builds a new one with defaults instead of
    // keeping the old settings.
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(w->parentWidget(), host().MainWindow());
    // Built at 250 x 495; on showing, the width grows to what the scroll area's minimum of 250
    // plus the form's margins needs.
    EXPECT_EQ(w->height(), 495);
    EXPECT_EQ(w->width(), std::max(250, w->minimumSizeHint().width()));
    ExpectDefaults(w);

    // Every setting and slot A are changed here, so that the reopen below can show the same
    // instance kept them all.
    mudbox::Geometry* ball = Add("Ball", minihost::MakeSphere(5, 4, true));
    Select({ball});
    Click(w, "btn_add_obj_A");
    Child<QSpinBox>(w, "spin_density")->setValue(7);
    ClickBox(w, "chk_replace");
    Child<QComboBox>(w, "cbo_dynacut_mirror")->setCurrentText("XY");
    ClickBox(w, "chk_dynacut_split");

    // Reopening while the window is open returns the same widget and creates no second dock.
    EXPECT_EQ(Open(), w);
    EXPECT_EQ(DynaToolsWindowCount(), 1);
    EXPECT_EQ(Child<QSpinBox>(w, "spin_density")->value(), 7);
    EXPECT_FALSE(Child<QCheckBox>(w, "chk_replace")->isChecked());
    EXPECT_EQ(Child<QComboBox>(w, "cbo_dynacut_mirror")->currentText(), "XY");
    EXPECT_TRUE(Child<QCheckBox>(w, "chk_dynacut_split")->isChecked());
    ExpectSlot(w, "lbl_obj_A_name", "Ball");

    // After close no DynaTools dock remains. The next open makes a fresh one at its defaults.
    Close(w);
    EXPECT_EQ(DynaToolsWindowCount(), 0);
    QWidget* fresh = Open();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(DynaToolsWindowCount(), 1);
    ExpectDefaults(fresh);
}

TEST_F(DynaToolsWindow, FormHoldsItsWidgetsInOrderWithTheirTextsAndRanges)
{
    QWidget* w = Open();
    ASSERT_NE(w, nullptr);

    auto* scroll = Child<QScrollArea>(w, "scroll_area");
    EXPECT_EQ(scroll->minimumSize(), QSize(250, 0));
    EXPECT_EQ(scroll->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(scroll->widgetResizable());
    EXPECT_EQ(scroll->widget()->objectName(), "scroll_contents");

    // The four groups come in a fixed order, and a 20x0 spacer closes the column.
    EXPECT_EQ(ItemNames(Child<QVBoxLayout>(w, "vlay_scroll_contents")),
              QStringList({"grp_settings", "grp_dynaskin", "grp_dynacut", "grp_dynabool", "spacer 20x0"}));
    EXPECT_EQ(ItemNames(Child<QVBoxLayout>(w, "vlay_grp_settings")),
              QStringList({"hlay_density", "chk_replace"}));
    EXPECT_EQ(ItemNames(Child<QHBoxLayout>(w, "hlay_density")),
              QStringList({"lbl_density", "spin_density", "spacer 0x20"}));
    EXPECT_EQ(ItemNames(Child<QVBoxLayout>(w, "vlay_grp_dynaskin")), QStringList({"btn_dynaskin"}));
    EXPECT_EQ(ItemNames(Child<QVBoxLayout>(w, "vlay_grp_dynacut")),
              QStringList({"hlay_dynacut_mirror", "chk_dynacut_split", "btn_dynacut"}));
    EXPECT_EQ(ItemNames(Child<QHBoxLayout>(w, "hlay_dynacut_mirror")),
              QStringList({"lbl_dynacut_mirror", "cbo_dynacut_mirror", "spacer 0x20"}));
    EXPECT_EQ(ItemNames(Child<QVBoxLayout>(w, "vlay_grp_dynabool")),
              QStringList({"lbl_obj_A_header", "hlay_obj_A", "lbl_obj_B", "hlay_obj_B", "btn_bool_union",
                           "btn_bool_difference", "btn_bool_intersection"}));
    // Both slot rows are built alike: add, clear, a fixed 5-wide spacer, then the name label. With
    // row spacing 0, that spacer is the only gap between the buttons and the label.
    for (const char* slot : {"A", "B"}) {
        auto* row = Child<QHBoxLayout>(w, QString("hlay_obj_%1").arg(slot));
        EXPECT_EQ(ItemNames(row),
                  QStringList({QString("btn_add_obj_%1").arg(slot), QString("btn_clear_obj_%1").arg(slot),
                               "spacer 5x20", QString("lbl_obj_%1_name").arg(slot)}));
        EXPECT_EQ(row->spacing(), 0);
        EXPECT_EQ(row->itemAt(2)->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        for (const char* kind : {"add", "clear"}) {
            auto* button = Child<QPushButton>(w, QString("btn_%1_obj_%2").arg(kind, slot));
            // Equal minimum and maximum fix each slot button at 24 by 24.
            EXPECT_EQ(button->minimumSize(), QSize(24, 24));
            EXPECT_EQ(button->maximumSize(), QSize(24, 24));
        }
    }
    // Every vertical layout of the form uses a 5-pixel margin on all sides.
    for (const char* name : {"vlay_form", "vlay_scroll_contents", "vlay_grp_settings", "vlay_grp_dynaskin",
                             "vlay_grp_dynacut", "vlay_grp_dynabool"})
        EXPECT_EQ(Child<QVBoxLayout>(w, name)->contentsMargins(), QMargins(5, 5, 5, 5)) << name;

    struct Text {
        const char* name;
        const char* text;
    };
    const Text groups[] = {{"grp_settings", "Settings"},
                           {"grp_dynaskin", "DynaSkin (active object)"},
                           {"grp_dynacut", "DynaCut (active object)"},
                           {"grp_dynabool", "DynaBool"}};
    for (const Text& g : groups)
        EXPECT_EQ(Child<QGroupBox>(w, g.name)->title(), g.text);
    const Text labels[] = {{"lbl_density", "Density Level:"},
                           {"lbl_dynacut_mirror", "Mirror:"},
                           {"lbl_obj_A_header", "Object A"},
                           {"lbl_obj_B", "Object B"}};
    for (const Text& l : labels)
        EXPECT_EQ(Child<QLabel>(w, l.name)->text(), l.text);
    const Text buttons[] = {{"chk_replace", "Replace Source Objects"},
                            {"btn_dynaskin", "DynaSkin"},
                            {"chk_dynacut_split", "Split Only"},
                            {"btn_dynacut", "DynaCut with Curve"},
                            {"btn_add_obj_A", "+"},
                            {"btn_clear_obj_A", "-"},
                            {"btn_add_obj_B", "+"},
                            {"btn_clear_obj_B", "-"},
                            {"btn_bool_union", "Union"},
                            {"btn_bool_difference", "Difference"},
                            {"btn_bool_intersection", "Intersection"}};
    // Check boxes and push buttons are both read as QAbstractButton, so one table covers both.
    for (const Text& b : buttons)
        EXPECT_EQ(Child<QAbstractButton>(w, b.name)->text(), b.text);

    auto* mirror = Child<QComboBox>(w, "cbo_dynacut_mirror");
    QStringList items;
    for (int i = 0; i < mirror->count(); ++i)
        items << mirror->itemText(i);
    // The mirror options come in the order None, X, Y, XY. Code that picks an option finds it by
    // text, not by index.
    EXPECT_EQ(items, QStringList({"None", "X", "Y", "XY"}));

    auto* density = Child<QSpinBox>(w, "spin_density");
    // Density runs from 1 to 10 in steps of 1.
    EXPECT_EQ(density->minimum(), 1);
    EXPECT_EQ(density->maximum(), 10);
    EXPECT_EQ(density->singleStep(), 1);
}

TEST_F(DynaToolsWindow, DynaCutButtonIsConnectedAndChangesNothingYet)
{
    QWidget* w = Open();
    mudbox::Geometry* ball = Add("Ball", minihost::MakeSphere(5, 4, true));
    scene()->SetActiveGeometry(ball);
    // The click is wired, but it adds no undo step and leaves the active object in the scene.
    Click(w, "btn_dynacut");
    EXPECT_EQ(host().UndoDepth(), 0);
    EXPECT_TRUE(scene()->Contains(ball));
}

TEST_F(DynaToolsWindow, PickFillsOrReplacesASlotAndFailedPicksLeaveItAlone)
{
    struct Slot {
        const char* add;
        const char* clear;
        const char* label;
    };
    const Slot cases[] = {{"btn_add_obj_A", "btn_clear_obj_A", "lbl_obj_A_name"},
                          {"btn_add_obj_B", "btn_clear_obj_B", "lbl_obj_B_name"}};
    QWidget* w = Open();
    ASSERT_NE(w, nullptr);
    // The window opens once and serves both slots across a scene reset. Each case ends by clearing
    // its slot, so the next one starts empty.
    for (const Slot& slot : cases) {
        SCOPED_TRACE(slot.label);
        host().Reset();
        mudbox::Geometry* ball = Add("Ball", minihost::MakeSphere(5, 4, true));
        mudbox::Geometry* box = Add("Box", minihost::MakeBox({2, 2, 2}, false));
        // The grid is an open surface. It is used for the refusal of geometry that is not closed.
        mudbox::Geometry* sheet = Add("Sheet", minihost::MakeGrid(4, 4, 2, 2, true));

        // Clearing an empty slot is silent.
        Click(w, slot.clear);
        ExpectEmptySlot(w, slot.label);
        EXPECT_TRUE(MessageTexts().isEmpty());

        Select({ball});
        Click(w, slot.add);
        ExpectSlot(w, slot.label, "Ball");

        struct BadPick {
            std::vector<mudbox::Geometry*> selection;
            const char* message;
        };
        // No selection and a two-object selection give the same message. A lone open sheet gives
        // the closed-geometry message. None of them changes the slot already holding Ball.
        const BadPick bad[] = {{{}, "Please select 1 object."},
                               {{ball, box}, "Please select 1 object."},
                               {{sheet}, "Geometry must be closed to process."}};
        for (const BadPick& pick : bad) {
            host().ClearMessages();
            scene()->SetSelection(pick.selection);
            Click(w, slot.add);
            EXPECT_EQ(MessageTexts(), QStringList{pick.message});
            ExpectSlot(w, slot.label, "Ball");
        }

        // A rename in the host does not reach the label; a new pick replaces the slot.
        ball->SetName("Renamed");
        // The label keeps the name from the moment of the pick. It is not tied to the geometry's
        // current name.
        EXPECT_EQ(Child<QLabel>(w, slot.label)->text(), "Ball");
        host().ClearMessages();
        Select({box});
        Click(w, slot.add);
        ExpectSlot(w, slot.label, "Box");
        EXPECT_TRUE(MessageTexts().isEmpty());

        Click(w, slot.clear);
        ExpectEmptySlot(w, slot.label);
    }
}

TEST_F(DynaToolsWindow, TheSameObjectMayFillBothSlots)
{
    QWidget* w = Open();
    mudbox::Geometry* ball = Add("Ball", minihost::MakeSphere(5, 4, true));
    Select({ball});
    Click(w, "btn_add_obj_A");
    Click(w, "btn_add_obj_B");
    // Picking the same object for both slots raises no message, and each label shows it.
    EXPECT_TRUE(MessageTexts().isEmpty());
    ExpectSlot(w, "lbl_obj_A_name", "Ball");
    ExpectSlot(w, "lbl_obj_B_name", "Ball");
}

} // namespace
