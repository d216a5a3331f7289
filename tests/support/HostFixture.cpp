/*
 * Carries the fixture's helpers: starting an offscreen application that loads the plug-in through
 * the host, resetting the host around each test, and finding and driving top-level windows and
 * their named children. Every helper works through the single host instance and QApplication's
 * top-level widget list, so StartHeadlessApplication must have run first. Closing a window is
 * always followed by flushing deferred deletes, so windows that delete themselves on close are
 * gone before the next check or reset.
 */
#include "HostFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTest>

std::vector<std::uint32_t> AllFaces(const mudbox::Geometry* g)
{
    std::vector<std::uint32_t> faces(g->CurrentLevel()->FaceCount());
    // Face indices run densely from 0, so an empty level gives an empty list.
    for (std::uint32_t f = 0; f < faces.size(); ++f) faces[f] = f;
    return faces;
}

QString WriteTestFile(const QString& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(dir).filePath(name);
    // Making the file's folder first lets name carry subfolders, such as sub/file.bin under dir.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
}

std::unique_ptr<QApplication> StartHeadlessApplication(int& argc, char** argv)
{
    // A platform already set in the environment is kept; only an unset or empty one becomes
    // offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QApplication>(argc, argv);
    minihost::Host::Instance().MainWindow();
    // Loaded the way the host loads it; the library is linked in too, so this finds it loaded.
    QString error;
    if (!minihost::Host::Instance().LoadPlugin(QStringLiteral(TARVEX_PLUGIN_PATH), &error))
        ADD_FAILURE() << "cannot load the plug-in: " << error.toStdString();
    return app;
}

void HostTest::SetUp() { host().Reset(); }

void HostTest::TearDown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != host().MainWindow()) w->close();
    // close only schedules delete-on-close windows for deletion; flushing DeferredDelete destroys
    // them now, so their destructors run before the host is reset.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    host().Reset();
}

mudbox::Geometry* HostTest::Add(const QString& name, const minihost::MeshData& data)
{
    return host().AddObject(name, data);
}

std::vector<mudbox::Geometry*> HostTest::SceneObjects()
{
    std::vector<mudbox::Geometry*> objects;
    for (std::uint32_t i = 0; i < scene()->GeometryCount(); ++i) objects.push_back(scene()->GeometryAt(i));
    return objects;
}

void HostTest::Select(std::initializer_list<mudbox::Geometry*> geometries)
{
    scene()->SetSelection(std::vector<mudbox::Geometry*>(geometries));
}

void HostTest::PickMenu(const QString& label)
{
    ASSERT_TRUE(host().PickMenuItem(QStringLiteral("Tarvex"), label)) << label.toStdString();
}

QWidget* VisibleWindow(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

QWidget* OpenToolWindow(const QString& menuLabel, const QString& title)
{
    minihost::Host::Instance().PickMenuItem(QStringLiteral("Tarvex"), menuLabel);
    return VisibleWindow(title);
}

QWidget* HostTest::Window(const QString& title) { return VisibleWindow(title); }

void HostTest::Click(QWidget* window, const QString& buttonName)
{
    auto* button = Child<QAbstractButton>(window, buttonName);
    // A missing button has already failed the test inside Child, so the click is just skipped.
    if (button) QTest::mouseClick(button, Qt::LeftButton);
}

void HostTest::Close(QWidget* window)
{
    if (!window) return;
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList HostTest::MessageTexts() const
{
    QStringList texts;
    for (const minihost::Message& m : minihost::Host::Instance().Messages()) texts << m.text;
    return texts;
}
