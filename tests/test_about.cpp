// The About window reached through the "Tarvex" menu.

#include "HostFixture.h"

#include "plugin/About.h"
#include "plugin/Registration.h"
#include "ui_AboutForm.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

namespace {

/// Receives the URLs the application hands to the desktop instead of a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Must stay a slot named open, because setUrlHandler is given that name as a string; the
    // Q_OBJECT macro and the moc include at the end of the file make it callable that way.
    void open(const QUrl& url) { urls << url; }
};

} // namespace

// The About window is built once and only hidden when closed, and AboutInstance keeps pointing at
// that same object across closing and reopening.
TEST_F(HostTest, AboutIsBuiltOnceAndShownAgainAfterClosing)
{
    PickMenu("About");
    // A QPointer becomes null if the widget is destroyed, so a window deleted on close would show
    // up here as null rather than as a dangling pointer.
    QPointer<QWidget> first = Window("About Tarvex");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first.data(), AboutInstance);
    PickMenu("About");
    EXPECT_EQ(Window("About Tarvex"), first.data());

    Close(first);
    ASSERT_FALSE(first.isNull()) << "closing must only hide the window";
    EXPECT_EQ(Window("About Tarvex"), nullptr);

    PickMenu("About");
    EXPECT_EQ(Window("About Tarvex"), first.data());
    // Exactly one About child of the main window shows that reopening reused the object instead of
    // building a second.
    EXPECT_EQ(host().MainWindow()->findChildren<About*>().size(), 1);
    EXPECT_NE(AboutInstance->form, nullptr);
}

TEST_F(HostTest, AboutFloatsAboveTheMainWindowAtLeastItsMinimumSize)
{
    PickMenu("About");
    QWidget* about = Window("About Tarvex");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->parentWidget(), host().MainWindow());
    EXPECT_TRUE(about->isWindow());
    EXPECT_TRUE(about->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(about->minimumSize(), QSize(430, 450));
    // Qt clamps a resize below the minimum size, so both sides stay at 430 by 450 or more.
    about->resize(200, 100);
    EXPECT_GE(about->width(), 430);
    EXPECT_GE(about->height(), 450);
}

TEST_F(HostTest, AboutShowsTheProductTextsAndScrollsTheNotice)
{
    PickMenu("About");
    QWidget* about = Window("About Tarvex");
    ASSERT_NE(about, nullptr);
    about->resize(430, 450);
    // Processing events lets the layout settle at the minimum size, where the notice should
    // overflow its scroll view.
    QApplication::processEvents();

    const struct {
        const char* name;
        QString text;
    } texts[] = {{"lbl_header", "<h2>Tarvex</h2>"}, {"lbl_version", "Version: 2026"}};
    for (const auto& t : texts) {
        auto* label = Child<QLabel>(about, t.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), t.text) << t.name;
        EXPECT_EQ(label->alignment(), Qt::AlignCenter) << t.name;
    }
    // The link leads to the maker's address the plug-in registers with the host.
    EXPECT_TRUE(Child<QLabel>(about, "lbl_tarvex_link")
                    ->text()
                    .contains(QStringLiteral("href=\"%1\"").arg(PluginRegistration.url)));
    EXPECT_FALSE(Child<QLabel>(about, "lbl_copyright")->text().isEmpty());

    auto* scroll = Child<QScrollArea>(about, "scroll_description");
    auto* notice = Child<QLabel>(about, "lbl_description");
    ASSERT_TRUE(scroll && notice);
    EXPECT_EQ(scroll->widget(), notice->parentWidget());
    EXPECT_TRUE(scroll->widgetResizable());
    EXPECT_TRUE(notice->wordWrap());
    EXPECT_EQ(scroll->styleSheet(),
              QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    // At the minimum size the notice is taller than its view, so the view scrolls over it.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    // Equal widths mean the content follows the viewport, so long text wraps instead of adding a
    // horizontal scroll bar.
    EXPECT_EQ(scroll->widget()->width(), scroll->viewport()->width()) << "the notice wraps instead";
}

TEST_F(HostTest, AboutLinksOpenInTheExternalBrowser)
{
    UrlCatcher catcher;
    // Sends https URLs to catcher instead of a real browser; the handler is removed right after
    // the click so later tests are unaffected.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    PickMenu("About");
    QWidget* about = Window("About Tarvex");
    ASSERT_NE(about, nullptr);
    QApplication::processEvents();

    auto* link = Child<QLabel>(about, "lbl_tarvex_link");
    // Clicking the label's centre should hit its link, and exactly one URL must then reach the
    // handler.
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl(PluginRegistration.url));

    // The notice's links go the same way rather than being followed inside the label.
    auto* notice = Child<QLabel>(about, "lbl_description");
    EXPECT_TRUE(notice->openExternalLinks());
    EXPECT_TRUE(notice->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    EXPECT_TRUE(notice->text().contains("href=\"https://"));
}

// A plain test without the fixture: setupUi gives the widget the name AboutForm only when it has
// no object name yet.
TEST(AboutForm, SetUpKeepsAnObjectNameTheWindowAlreadyHas)
{
    QWidget named;
    named.setObjectName(QStringLiteral("PresetName"));
    Ui::AboutForm form;
    form.setupUi(&named);
    EXPECT_EQ(named.objectName(), QStringLiteral("PresetName"));

    QWidget unnamed;
    Ui::AboutForm other;
    other.setupUi(&unnamed);
    EXPECT_EQ(unnamed.objectName(), QStringLiteral("AboutForm"));
}

#include "test_about.moc"
