#pragma once
// The DynaTools window: shared volume settings, DynaSkin, DynaCut and DynaBool with its two
// object slots. The level-set conversions live in this class too (LevelSetConversion.cpp) but
// touch no member, so they run without a window.

#include "dynatools/LevelSetGrid.h"

#include "dynatools/cutter/CurveCutter.h"

#include "host/HostInterface.h"

#include <QDockWidget>
#include <QList>
#include <QString>

#include <cstdint>
#include <limits>
#include <memory>

class QLabel;
namespace Ui {
class DynaToolsForm;
}

class DynaTools : public QDockWidget {
    Q_OBJECT

  public:
    /// Builds the window and its form with the form's defaults, connects the buttons and
    /// initializes OpenVDB. The window deletes itself when closed.
    DynaTools(QWidget* parent, Qt::WindowFlags flags);
    /// Forgets both slots and clears the single-instance pointer.
    ~DynaTools() override;

    /// Fills slot A with the one selected geometry. Reports "Please select 1 object." unless
    /// exactly one geometry is selected, and "Geometry must be closed to process." for an open
    /// one; the slot is unchanged then.
    void PickObjectA();
    /// As PickObjectA for slot B.
    void PickObjectB();
    /// Empties slot A: label "Add an object", disabled. Never fails.
    void ClearObjectA();
    /// Empties slot B.
    void ClearObjectB();

    /// Rebuilds the active geometry as a closed quad mesh at the chosen density: one undoable
    /// operation, or one error box and no change.
    void DynaSkin();
    /// Cuts the active geometry with the prism that the one view curve sweeps along the view
    /// direction, united with its mirror images as the mirror box asks. Without "Split Only":
    /// one undoable operation giving the part outside the prism; with it, two (the part outside,
    /// then the part inside). Otherwise one error box and no change. The prisms are in the scene
    /// only while they are converted and never when the action ends, whatever happens.
    void DynaCut();
    /// Combines slot A and slot B: 0 union, 1 difference (A minus B), any other value
    /// intersection. One undoable operation that empties both slots, or one error box with the
    /// scene and the slots unchanged (except that a slot whose geometry has left the scene is
    /// emptied).
    void DynaBool(int operation);

    /// Voxel edge length for a density level 1 to 10; any other level gives that of level 1.
    static double DensityToVoxelSize(int densityLevel);

    /// The narrow-band signed distance level set (3 voxels each side) of the geometry's current
    /// level in world space, on the given transform's lattice. Never null; an empty mesh gives
    /// an empty grid. Reads only. Throws what OpenVDB throws (openvdb::Exception,
    /// std::bad_alloc).
    static openvdb::FloatGrid::Ptr GeometryToLevelSet(const mudbox::Geometry* geometry,
                                                      const openvdb::math::Transform& transform);

    /// Meshes the zero level of grid into quads and returns a new named geometry outside the
    /// scene whose vertices are stored relative to their centroid, which is written to centroid.
    /// Returns null, leaving centroid alone, when the mesher gives fewer than three points; the
    /// named geometry made first then stays unused outside the scene. Throws what OpenVDB or the
    /// host's allocation throws.
    static mudbox::Geometry* LevelSetToGeometry(const openvdb::FloatGrid& grid, QString name,
                                                mudbox::Vector& centroid);

    /// The curve points in order, unchanged, and the triangles of the polygon that their x and y
    /// enclose (closed from the last point back to the first; z is carried but not used), in the
    /// triangulator's order and orientation. Where the curve crosses itself (up to as many
    /// crossings as points) the crossing points follow the curve's own, so that the triangles
    /// cover every loop whole; a curve that does not cross itself has none. No triangle for fewer
    /// than three points. Changes nothing; throws std::bad_alloc.
    static CurveTriangulation TriangulateCurvePolygon(QList<mudbox::Vector> points);

    /// A new triangle mesh outside the scene, in world space: the view curve's polygon extruded
    /// along the view direction of the scene's camera into a closed prism, kept to where it can
    /// change a cut of object: the curve clipped to the screen image of the object's world box
    /// grown by margin along the view's axes, and the caps at the view depths of the box centre
    /// plus and minus the view direction times the box size, or its depth extent plus margin when
    /// that is nearer (see CutterReachOf; an infinite margin keeps the whole curve and the first
    /// depths). A perspective camera keeps both caps in front of its eye, and gives an empty
    /// mesh when the object is wholly behind it. For the n clipped points, m triangulation points
    /// (n plus the crossings) and the T triangles of their polygon it has 2m vertices (i and m + i
    /// on point i's screen position, far cap then near cap) and 2T + 2n faces: the far cap as
    /// triangulated, the near cap with its corner order reversed, then two wall triangles per
    /// curve edge, the last edge closing the ring. A curve inside the rectangle is used as it
    /// is. No face is reoriented. Curve x is in view heights (divided by the view aspect here).
    /// Reads the scene's camera; object is only read. Throws std::bad_alloc.
    static mudbox::Mesh* BuildCurveCutterMesh(QList<mudbox::Vector> points, mudbox::Geometry* object,
                                              double margin = std::numeric_limits<double>::infinity());

    /// A new triangle mesh outside the scene: cutter's vertices reflected through centre across
    /// the camera's side axis (mode 0: left and right exchanged on the screen), its up axis
    /// (mode 1) or both (mode 2), faces and their corner order copied as they are. Any other mode
    /// gives an unreflected copy. The axes are taken to be perpendicular unit vectors. cutter must
    /// be a triangle mesh; it is not changed. Throws std::bad_alloc.
    static mudbox::Mesh* MirrorCutterMesh(const mudbox::Mesh* cutter, const ViewCamera* camera,
                                          mudbox::Vector centre, std::int32_t mode);

  private:
    /// The geometry of a slot if one with that id is still in the scene, else null. Never
    /// dereferences a geometry the host may have destroyed since the pick.
    static mudbox::Geometry* SceneGeometryWithId(std::uint32_t nodeId);
    /// Picks the one selected closed geometry into a slot; returns false after reporting.
    bool PickInto(std::uint32_t& slot, QLabel* label);
    static void ClearSlot(std::uint32_t& slot, QLabel* label);

    std::unique_ptr<Ui::DynaToolsForm> form;
    /// Node ids of the geometries in the slots; 0 (no node has it) while a slot is empty.
    std::uint32_t objectA = 0;
    std::uint32_t objectB = 0;
};

/// The live DynaTools window, or null.
extern DynaTools* DynaToolsInstance;
