#pragma once

#include <QWidget>

namespace minihost {

/// The interactive program's 3D view: paints the host's scene from its camera. The camera's
/// aspect follows the view's shape, as a real host's viewport sets it.
class SceneView : public QWidget {
    Q_OBJECT

public:
    explicit SceneView(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {800, 600}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace minihost
