#pragma once

#include <QWidget>

namespace Ui {
class AboutForm;
}

/// The About window: product name, version, the maker's link and rights line, and the notice
/// of the libraries used. Built once by ShowAbout and kept for the life of the host's main
/// window, which owns it; closing it only hides it.
class About : public QWidget {
    Q_OBJECT

public:
    /// An empty window; ShowAbout gives it its form. Does not take ownership of anything.
    About(QWidget* parent, Qt::WindowFlags flags);
    /// Deletes the form object; the widgets it made go with the QWidget base.
    ~About() override;

    /// The form that filled this window; set by ShowAbout, owned by the window.
    Ui::AboutForm* form = nullptr;
};

/// The one About window, or null until the first ShowAbout. Never reset: the window lives as
/// long as the host's main window.
extern About* AboutInstance;
