#pragma once
// The Mesh Extract window: a thickness and an "Extract" button that turns the selected faces of
// every mesh in the scene into one closed shell object.

#include "host/HostInterface.h"

#include <QDockWidget>

namespace Ui {
class MeshExtractForm;
}

class MeshExtract : public QDockWidget {
    Q_OBJECT

public:
    /// Builds the floating window (left and right dock areas only, deleted when closed) with its
    /// form at the default thickness. Called only by ShowMeshExtract.
    MeshExtract(QWidget* parent, Qt::WindowFlags flags);
    /// Clears MeshExtractInstance and deletes the form object; Qt deletes the widgets.
    ~MeshExtract() override;

    /// Handler of "Extract": reads the thickness, collects the selected faces of the scene and
    /// commits their shell as a new "ExtractedMesh" object through one ExtractedGeo operation.
    /// A failed collection or shell has shown its message already; running out of memory shows
    /// "There is not enough memory to extract these faces."; nothing is committed then. Sources
    /// are never changed.
    void Extract();

    /// Gathers the selected faces of every scene mesh into one new mesh in world coordinates
    /// (attached to nothing, not in the scene; adjacency and normals derived). The faces of a
    /// mirrored geometry (negative determinant) are taken with their corners reversed, so they
    /// wind outward in the world. Returns null after reporting "There are no objects in the
    /// scene.", "Please select some faces to extract.", "Selection must be all quads or all
    /// triangles." or, for a world position that is not finite, "Geometry has invalid vertex
    /// positions (not finite numbers).", the first that applies. Changes nothing in the scene.
    /// Reads no member of the window. Throws std::bad_alloc when memory runs out.
    static mudbox::Mesh* CollectSelectedFaces();

    /// Builds the closed shell of source: an offset copy moved along the vertex normals by
    /// thickness (vertices 0 to V - 1, source winding), a base copy on the source (V to 2V - 1,
    /// reversed faces) and walls along the open border. Precondition: source has derived adjacency
    /// and normals, and is all quads or all triangles. Returns a new mesh attached to nothing, or
    /// null after reporting that the faces are too large or too far out when a shell position or
    /// their mean would not be finite; the source is neither changed nor released. Reads no
    /// member of the window. Throws std::bad_alloc when memory runs out.
    static mudbox::Mesh* BuildShell(mudbox::Mesh* source, float thickness);

    /// The window's form; owned.
    Ui::MeshExtractForm* form = nullptr;
};

/// The open Mesh Extract window, or null. Set only by ShowMeshExtract, cleared only by the
/// window's destructor.
extern MeshExtract* MeshExtractInstance;
