/*
 * Press and release drive the arrow text and the expanded flag: press shows the held arrow, and
 * release flips the flag, sets the new state's arrow and emits toggleChanged.
 */
#include "plugin/ToggleButton.h"

ToggleButton::ToggleButton(QWidget* parent) : QPushButton(parent)
{
    collapsedText = QString(QChar(0x25B6));
    pressedText = QString(QChar(0x25C0));
    expandedText = QString(QChar(0x25BC));
    setText(collapsedText);
    setFlat(true);
    setStyleSheet(QStringLiteral("QPushButton { border: 0px }"));
    connect(this, &QAbstractButton::pressed, this, &ToggleButton::onPressed);
    connect(this, &QAbstractButton::released, this, &ToggleButton::onReleased);
}

void ToggleButton::onPressed() { setText(pressedText); }

void ToggleButton::onReleased()
{
    if (toggled) {
        setText(collapsedText);
        toggled = false;
    } else {
        setText(expandedText);
        toggled = true;
    }
    // Emitted after the flag flips, so a slot that reads isToggled sees the new state.
    emit toggleChanged();
}
