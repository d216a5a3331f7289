// ToggleButton as a user drives it: mouse and keyboard presses, the arrow it shows, the signal.

#include "plugin/ToggleButton.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString Collapsed(QChar(0x25B6));
const QString Expanded(QChar(0x25BC));
const QString Held(QChar(0x25C0));

/// A button inside a shown form, as the Curve Sweep form holds one.
struct ShownButton {
    QWidget form;
    ToggleButton* button = new ToggleButton(&form);

    ShownButton()
    {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(button);
        form.resize(120, 60);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
};

struct Gesture {
    const char* name;
    void (*press)(ToggleButton*);
    void (*release)(ToggleButton*);
};

const Gesture Gestures[] = {
    {"mouse", [](ToggleButton* b) { QTest::mousePress(b, Qt::LeftButton); },
     [](ToggleButton* b) { QTest::mouseRelease(b, Qt::LeftButton); }},
    {"space key", [](ToggleButton* b) { QTest::keyPress(b, Qt::Key_Space); },
     [](ToggleButton* b) { QTest::keyRelease(b, Qt::Key_Space); }},
};

} // namespace

TEST(ToggleButton, StartsCollapsedFlatAndFrameless)
{
    ToggleButton button(nullptr);
    EXPECT_EQ(button.text(), Collapsed);
    EXPECT_FALSE(button.isToggled());
    EXPECT_FALSE(button.isCheckable()); // the state lives in the button, not in Qt's check state
    EXPECT_TRUE(button.isFlat());
    EXPECT_EQ(button.styleSheet(), QStringLiteral("QPushButton { border: 0px }"));
    EXPECT_STREQ(button.metaObject()->className(), "ToggleButton");
}

TEST(ToggleButton, PressShowsTheHeldArrowAndReleaseFlipsOnceWithOneSignal)
{
    for (const Gesture& g : Gestures) {
        SCOPED_TRACE(g.name);
        ShownButton shown;
        ToggleButton* b = shown.button;
        QSignalSpy spy(b, &ToggleButton::toggleChanged);

        g.press(b);
        EXPECT_EQ(b->text(), Held);
        EXPECT_FALSE(b->isToggled());
        EXPECT_EQ(spy.count(), 0);
        g.release(b);
        EXPECT_EQ(b->text(), Expanded);
        EXPECT_TRUE(b->isToggled());
        EXPECT_EQ(spy.count(), 1);

        g.press(b);
        EXPECT_EQ(b->text(), Held); // held looks the same in either state
        EXPECT_TRUE(b->isToggled());
        EXPECT_EQ(spy.count(), 1);
        g.release(b);
        EXPECT_EQ(b->text(), Collapsed);
        EXPECT_FALSE(b->isToggled());
        EXPECT_EQ(spy.count(), 2);
    }
}

TEST(ToggleButton, ConnectedSlotSeesTheNewState)
{
    ShownButton shown;
    ToggleButton* b = shown.button;
    QList<bool> seen;
    QList<QString> texts;
    QObject::connect(b, &ToggleButton::toggleChanged, [&] {
        seen << b->isToggled();
        texts << b->text();
    });
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(seen, QList<bool>({true, false, true}));
    EXPECT_EQ(texts, QList<QString>({Expanded, Collapsed, Expanded}));
}

TEST(ToggleButton, DrawsNoFrameInAnyState)
{
    // A frame would show as pixels along the button's outline differing from the form's
    // background; the arrow itself sits in the middle, away from the outline.
    ShownButton shown;
    ToggleButton* b = shown.button;
    auto outlineIsBackground = [&] {
        const QImage image = shown.form.grab().toImage();
        const QRect r = b->geometry();
        const QRgb background = image.pixel(2, 2);
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y : {r.top(), r.bottom()})
                if (image.pixel(x, y) != background)
                    return false;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x : {r.left(), r.right()})
                if (image.pixel(x, y) != background)
                    return false;
        return true;
    };
    EXPECT_TRUE(outlineIsBackground()) << "collapsed";
    QTest::mousePress(b, Qt::LeftButton);
    EXPECT_TRUE(outlineIsBackground()) << "held";
    QTest::mouseRelease(b, Qt::LeftButton);
    EXPECT_TRUE(outlineIsBackground()) << "expanded";
}
