#pragma once

#include <QPushButton>
#include <QString>

/// A frameless push button that expands and collapses a form section. Its text is one arrow:
/// right while collapsed, down while expanded, left while held down. Each release flips the
/// state and then emits toggleChanged.
class ToggleButton : public QPushButton {
    Q_OBJECT

public:
    explicit ToggleButton(QWidget* parent = nullptr);
    ~ToggleButton() override = default;

    /// True while expanded.
    bool isToggled() const { return toggled; }

signals:
    void toggleChanged();

private:
    void onPressed();
    void onReleased();

    bool toggled = false;
    QString expandedText;
    QString collapsedText;
    QString pressedText;
};
