#pragma once
// Test fixture: a fresh minihost scene per test, the plug-in's windows found and driven as a
// user would drive them.

#include "minihost/Host.h"
#include "minihost/Shapes.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(", ").toStdString() << ']'; }

/// Starts the offscreen QApplication, initializes the plug-ins linked into the program.
std::unique_ptr<QApplication> StartHeadlessApplication(int& argc, char** argv);

/// The indices of every face of g's current level, in order.
std::vector<std::uint32_t> AllFaces(const mudbox::Geometry* g);

/// Writes bytes to the file name (a path relative to folder dir, whose missing folders are made)
/// and returns its path; a failed open fails the test.
QString WriteTestFile(const QString& dir, const QString& name, const QByteArray& bytes);

/// The visible top-level window with that title, or null.
QWidget* VisibleWindow(const QString& title);
/// Picks the "Tarvex" menu item with that label and returns the window titled title, or null.
QWidget* OpenToolWindow(const QString& menuLabel, const QString& title);

/// Resets the host before each test and closes every plug-in window after it.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    minihost::Host& host() { return minihost::Host::Instance(); }
    mudbox::Scene* scene() { return host().Scene(); }

    /// Adds a built-in shape or mesh to the scene under that name.
    mudbox::Geometry* Add(const QString& name, const minihost::MeshData& data);
    /// The geometries in the scene, in scene order.
    std::vector<mudbox::Geometry*> SceneObjects();
    /// Replaces the selection.
    void Select(std::initializer_list<mudbox::Geometry*> geometries);

    /// Picks an item of the "Tarvex" menu.
    void PickMenu(const QString& label);
    /// The visible top-level window with that title, or null.
    static QWidget* Window(const QString& title);
    /// The child of window with that object name; fails the test when missing.
    template <typename T>
    static T* Child(QWidget* window, const QString& name)
    {
        T* child = window ? window->findChild<T*>(name) : nullptr;
        EXPECT_NE(child, nullptr) << "no widget " << name.toStdString();
        return child;
    }
    /// Presses and releases the mouse on the button, as a user would.
    static void Click(QWidget* window, const QString& buttonName);
    /// Closes the window as a user would (its close event runs).
    static void Close(QWidget* window);

    /// Texts of every message since the test started.
    QStringList MessageTexts() const;
};
