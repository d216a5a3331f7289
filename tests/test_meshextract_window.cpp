// The Mesh Extract window as a user meets it: opened from the menu, its thickness field, one
// window at a time, a fresh one after closing.

#include "HostFixture.h"

#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace {

// Every helper here finds the window by this title: the top-level widget scan, PickMenu and
// Window, and the form's content widget carries the same title.
const QString Title = QStringLiteral("Mesh Extract");

// Counts only visible top-level widgets with this title, so a deleted or hidden window adds
// nothing and a result of 1 shows that no second window appeared.
int OpenMeshExtractWindows()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == Title) ++n;
    return n;
}

void TypeThickness(QDoubleSpinBox* spin, const QString& text)
{
    spin->setFocus();
    // Ctrl+A selects the current text so the typed text replaces it instead of being added to it;
    // Return then commits the text, so value() holds it once this helper returns.
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, text);
    QTest::keyClick(spin, Qt::Key_Return);
}

} // namespace

TEST_F(HostTest, MeshExtractOpensAsAFloatingToolWindowWithItsForm)
{
    PickMenu(Title);
    auto* dock = qobject_cast<QDockWidget*>(Window(Title));
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isFloating());
    EXPECT_EQ(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // Floating turns the dock widget into a tool window of the host's main window, which keeps it
    // above that window.
    EXPECT_TRUE(dock->isWindow());
    EXPECT_EQ(dock->windowType(), Qt::Tool);
    // Delete-on-close is what makes closing free the dock; the last test relies on it through a
    // QPointer.
    EXPECT_TRUE(dock->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(dock->parentWidget(), host().MainWindow());

    QWidget* content = dock->widget();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->objectName(), "MeshExtractForm");
    EXPECT_EQ(content->windowTitle(), Title);
    EXPECT_EQ(content->layout()->objectName(), "vlay_form");
    EXPECT_EQ(content->layout()->contentsMargins(), QMargins(5, 5, 5, 5));

    auto* scroll = Child<QScrollArea>(dock, "scroll_area");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->minimumSize(), QSize(250, 0));
    EXPECT_EQ(scroll->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(scroll->widgetResizable());
    ASSERT_NE(scroll->widget(), nullptr);
    EXPECT_EQ(scroll->widget()->objectName(), "scroll_contents");
    EXPECT_EQ(scroll->widget()->layout()->objectName(), "vlay_scroll_contents");

    auto* group = Child<QGroupBox>(dock, "grp_settings");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "Settings");
    EXPECT_EQ(group->layout()->objectName(), "vlay_grp_settings");
    EXPECT_EQ(group->layout()->contentsMargins(), QMargins(5, 5, 5, 5));

    auto* label = Child<QLabel>(dock, "lbl_thickness");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Thickness:");
    EXPECT_EQ(label->parentWidget(), group);

    auto* spin = Child<QDoubleSpinBox>(dock, "dspin_thickness");
    ASSERT_NE(spin, nullptr);
    // With three decimals, typed text is cut to three places: the next test types 0.1234 and
    // expects 0.123.
    EXPECT_EQ(spin->decimals(), 3);
    EXPECT_DOUBLE_EQ(spin->minimum(), 0.01);
    EXPECT_DOUBLE_EQ(spin->maximum(), 100.0);
    EXPECT_DOUBLE_EQ(spin->value(), 1.0);
    EXPECT_EQ(spin->text(), "1.000");
    // A step of 1.0 from the default 1.0 is why one Up key gives 2.0 in the next test.
    EXPECT_DOUBLE_EQ(spin->singleStep(), 1.0);

    auto* button = Child<QPushButton>(dock, "btn_extract");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Extract");
    EXPECT_EQ(button->parentWidget(), scroll->widget());
}

TEST_F(HostTest, MeshExtractThicknessStepsByOneAndStaysInItsRange)
{
    PickMenu(Title);
    auto* spin = Child<QDoubleSpinBox>(Window(Title), "dspin_thickness");
    ASSERT_NE(spin, nullptr);

    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(spin->value(), 2.0);

    // 99.5 plus a step of 1 would be 100.5, so the spin box clamps the value to its maximum of
    // 100.
    TypeThickness(spin, "99.5");
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(spin->value(), 100.0);

    // 0.5 minus a step of 1 would be -0.5, so the value is clamped to the minimum of 0.01.
    TypeThickness(spin, "0.5");
    QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_DOUBLE_EQ(spin->value(), 0.01);

    TypeThickness(spin, "0.1234");
    EXPECT_DOUBLE_EQ(spin->value(), 0.123);
}

TEST_F(HostTest, MeshExtractMenuAgainRaisesTheSameWindowWithItsThickness)
{
    PickMenu(Title);
    QWidget* first = Window(Title);
    auto* spin = Child<QDoubleSpinBox>(first, "dspin_thickness");
    ASSERT_NE(spin, nullptr);
    TypeThickness(spin, "2.5");

    // A second pick must reuse the window: it must be the same pointer, be the only visible
    // window, and keep the 2.5 typed into it.
    PickMenu(Title);
    EXPECT_EQ(Window(Title), first);
    EXPECT_EQ(OpenMeshExtractWindows(), 1);
    EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(first, "dspin_thickness")->value(), 2.5);
}

TEST_F(HostTest, MeshExtractAfterClosingOpensAFreshWindowAtTheDefaultThickness)
{
    PickMenu(Title);
    // A QPointer turns null when its widget is deleted, so this tells a deleted window from a
    // hidden one.
    QPointer<QWidget> first = Window(Title);
    TypeThickness(Child<QDoubleSpinBox>(first, "dspin_thickness"), "7");
    Close(first);
    EXPECT_TRUE(first.isNull()) << "a closed window is deleted, not hidden";

    PickMenu(Title);
    QWidget* second = Window(Title);
    ASSERT_NE(second, nullptr);
    auto* spin = Child<QDoubleSpinBox>(second, "dspin_thickness");
    ASSERT_NE(spin, nullptr);
    // The new window shows the default "1.000", not the 7 typed into the one that was closed.
    EXPECT_EQ(spin->text(), "1.000");
    EXPECT_EQ(OpenMeshExtractWindows(), 1);
}
