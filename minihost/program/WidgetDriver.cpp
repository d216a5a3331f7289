/*
 * Drives Qt widgets the way a user would, for scenario steps. Windows are found among the visible
 * top-level widgets other than the host's main window, and widgets are found by object name inside
 * those windows; a failed search lists what is open or where a name repeats. SetWidget changes
 * spin boxes, sliders, combo boxes and checkable buttons through the paths a user's input takes:
 * focus and the end of an edit, a slider drag, activation signals, or a mouse click. Before that
 * it checks that the widget is visible and enabled and that the value has the right type and
 * range. Every failure is a ScenarioError without a location.
 */
#include "WidgetDriver.h"

#include "minihost/Host.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMainWindow>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace minihost {
namespace {

[[noreturn]] void Fail(const QString& what) { throw ScenarioError(QString(), what); }

QString Describe(const QWidget* w)
{
    return QStringLiteral("%1 (a %2)").arg(Quoted(w->objectName()), w->metaObject()->className());
}

/// A user can reach only what is shown and enabled.
void CheckReachable(QWidget* w)
{
    if (!w->isVisible())
        Fail(QStringLiteral("%1 is hidden").arg(Describe(w)));
    if (!w->isEnabled())
        Fail(QStringLiteral("%1 is disabled").arg(Describe(w)));
}

// Uses ten significant digits, so values such as 0.1 or 99.99 appear in messages as written.
QString Number(double v) { return QString::number(v, 'g', 10); }

double NumberValue(QWidget* w, const QJsonValue& value)
{
    if (!value.isDouble())
        Fail(QStringLiteral("%1 takes a number, not %2").arg(Describe(w), JsonTypeName(value)));
    return value.toDouble();
}

void CheckRange(QWidget* w, double v, double min, double max)
{
    // The inside test is negated, so NaN, which fails every comparison, is refused as well.
    if (!(v >= min && v <= max))
        Fail(QStringLiteral("%1 is out of the range %2 to %3 of %4")
                 .arg(Number(v), Number(min), Number(max), Describe(w)));
}

void CheckWhole(QWidget* w, double v)
{
    // For example, 2.5 floors to 2 and is refused, while 3.0 passes.
    if (std::floor(v) != v)
        Fail(QStringLiteral("%1 takes whole numbers, not %2").arg(Describe(w), Number(v)));
}

/// Edits a field as a user does: into the field (its window made the active one), the new
/// value, out of the field. A field that had the focus reports the end of the edit itself on
/// losing it; when the focus cannot be given the end is reported here, once either way.
template <typename Set> void EditField(QAbstractSpinBox* field, Set set)
{
    QWidget* window = field->window();
    // Qt's hasFocus is true only for a widget in the active window, so the window is activated
    // first to let setFocus take effect.
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    field->setFocus(Qt::TabFocusReason);
    set();
    // If the focus took, clearing it makes the field emit editingFinished itself; otherwise the
    // signal is emitted here, so listeners see exactly one end of the edit.
    if (field->hasFocus())
        field->clearFocus();
    else
        emit field->editingFinished();
}

QPoint ClickPoint(QAbstractButton* button)
{
    QStyle::SubElement element;
    // Check boxes and radio buttons react only to presses inside the style's click rectangle, so
    // that rectangle's centre is used; other buttons are clicked at their own centre.
    if (qobject_cast<QCheckBox*>(button))
        element = QStyle::SE_CheckBoxClickRect;
    else if (qobject_cast<QRadioButton*>(button))
        element = QStyle::SE_RadioButtonClickRect;
    else
        return button->rect().center();
    QStyleOptionButton option;
    option.initFrom(button);
    return button->style()->subElementRect(element, &option, button).center();
}

} // namespace

QList<QWidget*> OpenWindows()
{
    QMainWindow* main = Host::Instance().MainWindow();
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        // Hidden widgets, popups, tooltips, splash screens and the desktop are not windows a step
        // may name.
        if (w == main || !w->isVisible() || type == Qt::Popup || type == Qt::ToolTip ||
            type == Qt::SplashScreen || type == Qt::Desktop)
            continue;
        windows << w;
    }
    // Sorting by title keeps the order of the window lists in failure messages independent of
    // creation order.
    std::sort(windows.begin(), windows.end(),
              [](const QWidget* a, const QWidget* b) { return a->windowTitle() < b->windowTitle(); });
    return windows;
}

QStringList OpenWindowTitles()
{
    QStringList titles;
    for (const QWidget* w : OpenWindows())
        titles << w->windowTitle();
    return titles;
}

QWidget* FindWindow(const QString& title)
{
    for (QWidget* w : OpenWindows())
        if (w->windowTitle() == title)
            return w;
    const QStringList open = OpenWindowTitles();
    Fail(QStringLiteral("no open window titled %1 (open: %2)")
             .arg(Quoted(title), open.isEmpty() ? QStringLiteral("none") : open.join(QStringLiteral(", "))));
}

QWidget* FindWidget(const QString& objectName, const QString& windowTitle)
{
    const QList<QWidget*> windows =
        windowTitle.isEmpty() ? OpenWindows() : QList<QWidget*>{FindWindow(windowTitle)};
    QList<QWidget*> found;
    QStringList holders;
    for (QWidget* w : windows) {
        // findChildren searches descendants at every depth, not just direct children.
        const QList<QWidget*> matches = w->findChildren<QWidget*>(objectName);
        found += matches;
        if (!matches.isEmpty())
            holders << Quoted(w->windowTitle());
    }
    if (found.isEmpty())
        Fail(windowTitle.isEmpty()
                 ? QStringLiteral("no widget named %1 in the open windows").arg(Quoted(objectName))
                 : QStringLiteral("no widget named %1 in window %2")
                       .arg(Quoted(objectName), Quoted(windowTitle)));
    // A name must be unique: repeats in different windows call for "window" in the step, and
    // repeats within one window are an error outright.
    if (found.size() > 1)
        Fail(holders.size() > 1
                 ? QStringLiteral("widget %1 is in several open windows (%2); say which with \"window\"")
                       .arg(Quoted(objectName), holders.join(QStringLiteral(", ")))
                 : QStringLiteral("%1 widgets are named %2 in window %3")
                       .arg(found.size())
                       .arg(Quoted(objectName), holders[0]));
    return found[0];
}

void SetWidget(QWidget* w, const QJsonValue& value)
{
    CheckReachable(w);
    if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        const double v = NumberValue(w, value);
        CheckWhole(w, v);
        CheckRange(w, v, spin->minimum(), spin->maximum());
        // setValue runs inside EditField, so the new value lands while the field has the focus.
        EditField(spin, [&] { spin->setValue(int(v)); });
    } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w)) {
        const double v = NumberValue(w, value);
        CheckRange(w, v, dspin->minimum(), dspin->maximum());
        EditField(dspin, [&] { dspin->setValue(v); });
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
        const double v = NumberValue(w, value);
        CheckWhole(w, v);
        CheckRange(w, v, slider->minimum(), slider->maximum());
        // Moving the slider while it is held down emits sliderMoved as a drag does, and releasing
        // it commits the value even when tracking is off.
        slider->setSliderDown(true);
        slider->setSliderPosition(int(v));
        slider->setSliderDown(false);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (!value.isString())
            Fail(QStringLiteral("%1 takes an item's text, not %2").arg(Describe(w), JsonTypeName(value)));
        const QString text = value.toString();
        const int index = combo->findText(text, Qt::MatchExactly);
        if (index < 0) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << Quoted(combo->itemText(i));
            Fail(QStringLiteral("%1 has no item %2 (items: %3)")
                     .arg(Describe(w), Quoted(text), items.join(QStringLiteral(", "))));
        }
        // setCurrentIndex does not emit activated or textActivated, which Qt emits only for a
        // user's choice, so both are emitted here for handlers that listen to those signals.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        emit combo->textActivated(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable()) {
        if (!value.isBool())
            Fail(QStringLiteral("%1 takes true or false, not %2").arg(Describe(w), JsonTypeName(value)));
        // Clicks only when the state differs; a button that refuses the change, such as a checked
        // radio button asked to become unchecked, is caught by the second test.
        if (button->isChecked() != value.toBool())
            ClickButton(button);
        if (button->isChecked() != value.toBool())
            Fail(QStringLiteral("%1 did not become %2 when clicked")
                     .arg(Describe(w), value.toBool() ? "checked" : "unchecked"));
    } else {
        Fail(QStringLiteral(
                 "%1 cannot be set; \"set\" takes spin boxes, sliders, check boxes, radio buttons and "
                 "combo boxes")
                 .arg(Describe(w)));
    }
}

void ClickButton(QWidget* w)
{
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button)
        Fail(QStringLiteral("%1 is not a button").arg(Describe(w)));
    CheckReachable(w);
    const QPoint at = ClickPoint(button);
    // A press and a release at the same point make a full click, so clicked and toggled fire as
    // they would from the mouse.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, at);
}

void CloseWindow(QWidget* window)
{
    window->close();
    // Lets the close and the events it sets off be handled before the next step runs.
    SettleEvents();
}

void SettleEvents()
{
    QCoreApplication::processEvents();
    // processEvents alone does not run DeferredDelete events outside an event loop, so they are
    // sent here to destroy widgets scheduled with deleteLater now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace minihost
