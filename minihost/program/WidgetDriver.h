#pragma once
// Finding the open windows and their widgets by title and object name, and working them as a
// user would. Every failure throws ScenarioError with an empty location; the caller names it.

#include "Json.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace minihost {

/// Every visible top-level window but the host's main window (menus, tool tips and other
/// pop-ups excluded), by title.
QList<QWidget*> OpenWindows();
/// Their titles, sorted.
QStringList OpenWindowTitles();

/// The open window with that title. Throws when none is open.
QWidget* FindWindow(const QString& title);

/// The widget with that object name in the window of that title, or, with an empty title, in
/// whichever open window holds one. Throws when none or several match.
QWidget* FindWidget(const QString& objectName, const QString& windowTitle);

/// Sets the widget to value as a user would: a spin box takes a number within its range and
/// then reports that editing finished, as leaving the field does; a slider is dragged to a
/// whole number within its range; a check box or radio button is clicked when true/false
/// differs from its state; a combo box picks the item whose text is value. Throws when the
/// widget is hidden or disabled, is of another kind, or the value does not fit it.
void SetWidget(QWidget* widget, const QJsonValue& value);

/// Presses and releases the left mouse button over the button (over its indicator for check
/// boxes and radio buttons). Throws when the widget is not a button, or is hidden or disabled.
void ClickButton(QWidget* widget);

/// Closes the window as a user would (its close event runs), then lets windows that delete
/// themselves on closing go.
void CloseWindow(QWidget* window);

/// Runs the pending events, including deferred deletions, so that what a step started has
/// happened before the next one.
void SettleEvents();

} // namespace minihost
