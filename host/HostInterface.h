/*
 * Aliases give the host's camera, stream, transformation and block array short plug-in names, and
 * the inline wrappers below are grouped by the host object they reach. Most wrappers forward their
 * arguments unchanged and add no checks, so the caller keeps indices in range and pointers valid.
 * Both mesh builders call the mesh wrappers in one order: set the vertex and face totals, write
 * positions and corners, rebuild derived data, then finish the edit.
 */
#pragma once
// The host calls the plug-in makes, one thin function per call. Every subsystem reaches the
// host through these (or through the mudbox members they name), and fetches the kernel, its
// scene, interface and viewport anew at each use.

#include <mudbox/mudbox.h>

#include <cstdint>

using ViewCamera = mudbox::Camera;
using HostStream = mudbox::Stream;
using GeometryTransform = mudbox::Transformation;
// An alias template, so plug-in code can write BlockArray<T> for any element type without naming
// the host namespace.
template <typename T>
using BlockArray = mudbox::BlockArray<T>;

// ---- kernel ----
inline mudbox::Kernel* HostKernel() { return mudbox::TheKernel(); }
inline mudbox::Scene* HostScene() { return HostKernel()->Scene(); }
inline mudbox::Interface* HostInterface() { return HostKernel()->Interface(); }
inline mudbox::ViewPort* HostViewPort() { return HostKernel()->ViewPort(); }

// ---- scene ----
inline std::uint32_t SceneGeometryTotal() { return HostScene()->GeometryCount(); }
// The index goes to the host unchecked; CollectSelectedFaces only passes values below
// SceneGeometryTotal().
inline mudbox::Geometry* SceneGeometryAt(std::uint32_t i) { return HostScene()->GeometryAt(i); }
inline std::uint32_t SceneSelectionTotal() { return HostScene()->SelectionCount(); }
// Counts and indexes the selection list, which is separate from the geometry list above.
inline mudbox::Geometry* SceneSelectionAt(std::uint32_t i) { return HostScene()->SelectionAt(i); }
inline std::uint32_t SceneCurveTotal() { return HostScene()->CurveCount(); }
inline mudbox::MudboxCurve* SceneCurveAt(std::uint32_t i) { return HostScene()->CurveAt(i); }
inline ViewCamera* SceneViewCamera() { return HostScene()->ViewCamera(); }
inline void SceneInsertGeometry(mudbox::Geometry* g, int index) { HostScene()->InsertGeometry(g, index); }
inline void SceneDetachGeometry(mudbox::Geometry* g) { HostScene()->DetachGeometry(g); }

// ---- geometry ----
inline mudbox::Mesh* GeometryCurrentLevel(const mudbox::Geometry* g) { return g->CurrentLevel(); }
// Extract attaches the shell at index 0 and only then makes that same level current.
inline void GeometryAttachLevel(mudbox::Geometry* g, mudbox::SubdivisionLevel* level, int index) { g->AttachLevel(level, index); }
inline void GeometryMakeLevelCurrent(mudbox::Geometry* g, mudbox::SubdivisionLevel* level) { g->MakeLevelCurrent(level); }
inline GeometryTransform* TransformOfGeometry(mudbox::Geometry* g) { return g->Transform(); }
// The const overload lets IsMirrored read the transformation of a const geometry.
inline const GeometryTransform* TransformOfGeometry(const mudbox::Geometry* g) { return g->Transform(); }
inline void SetShown(mudbox::Geometry* g, bool shown) { g->SetShown(shown); }
inline void SetSecondaryFlag(mudbox::Geometry* g, bool secondary) { g->SetSecondary(secondary); }
inline bool GeometryShown(const mudbox::Geometry* g) { return g->Shown(); }
inline bool GeometrySecondaryFlag(const mudbox::Geometry* g) { return g->Secondary(); }
inline std::uint32_t NodeId(const mudbox::Node* n) { return n->ID(); }
/// The mesh as a level that a geometry can hold (every mesh the host makes is one).
inline mudbox::SubdivisionLevel* MeshAsLevel(mudbox::Mesh* m) { return dynamic_cast<mudbox::SubdivisionLevel*>(m); }

// ---- transformation ----
inline mudbox::Vector TransformPointToWorld(const GeometryTransform* t, const mudbox::Vector& p, float w) { return t->PointToWorld(p, w); }
// IsMirrored takes the images of the three axes from this matrix to get its determinant.
inline mudbox::Matrix TransformMatrix(const GeometryTransform* t) { return t->LocalToWorld(); }
inline mudbox::Vector TransformPosition(const GeometryTransform* t) { return t->Position(); }
inline void SetTransformPosition(GeometryTransform* t, const mudbox::Vector& p) { t->SetPosition(p); }
// Takes a point in world coordinates.
inline void SetTransformPivot(GeometryTransform* t, const mudbox::Vector& worldPoint) { t->SetPivot(worldPoint); }

// ---- mesh ----
inline void MeshSetVertexTotal(mudbox::Mesh* m, std::uint32_t n) { m->SetVertexCount(n); }
inline void MeshSetFaceTotal(mudbox::Mesh* m, std::uint32_t n) { m->SetFaceCount(n); }
// Both builders pass true for both flags; BuildShell relies on the source's normals and quad
// adjacency being derived this way.
inline void MeshRebuildDerived(mudbox::Mesh* m, bool adjacency, bool normals) { m->RebuildDerived(adjacency, normals); }
// Both builders call this last, with false, after the derived data is rebuilt.
inline void MeshFinishEdit(mudbox::Mesh* m, bool b) { m->FinishEdit(b); }
// The int argument is ignored; the host's box is returned as is.
inline mudbox::AxisAlignedBoundingBox MeshBoundingBox(const mudbox::Mesh* m, int) { return m->BoundingBox(); }
inline bool MeshHasSelectedFaces(const mudbox::Mesh* m) { return m->HasSelectedFaces(); }
/// 0 triangles, 1 quads.
inline int FaceKind(const mudbox::Topology* t) { return t->Type(); }
inline std::uint32_t FaceTotal(const mudbox::Topology* t) { return t->FaceCount(); }
inline std::uint32_t VertexTotal(const mudbox::Mesh* m) { return m->VertexCount(); }
/// Bit 7 of byte 16 of the vertex record.
inline bool VertexSelectedFlag(const mudbox::Vertex& v)
{
    // Casting to unsigned char reads the raw bytes of the record. CollectSelectedFaces uses this
    // flag only to decide which vertices come first, since it also adds any unflagged corner of a
    // selected face.
    return (reinterpret_cast<const unsigned char*>(&v)[16] & 0x80) != 0;
}

// ---- curves ----
inline std::uint32_t CurvePointTotal(const mudbox::MudboxCurve* c) { return c->PointCount(); }
inline mudbox::Vector CurvePointPosition(const mudbox::MudboxCurve* c, std::uint32_t i) { return c->Point(i).position; }
inline const mudbox::CurvePoint* CurvePointRecord(const mudbox::MudboxCurve* c, std::uint32_t i) { return &c->Point(i); }
/// 0 a curve on a mesh surface, 1 a view curve.
inline int CurveKind(const mudbox::MudboxCurve* c) { return c->Kind(); }

// ---- view camera ----
inline mudbox::Vector ViewDirection(const ViewCamera* c) { return c->Direction(); }
inline mudbox::Vector ViewUpAxis(const ViewCamera* c) { return c->Up(); }
inline mudbox::Vector ViewSideAxis(const ViewCamera* c) { return c->Side(); }
// ProjectToView and UnprojectFromView below form a pair that maps points into and out of the view.
inline mudbox::Vector ProjectToView(const ViewCamera* c, const mudbox::Vector& p) { return c->ProjectToView(p); }
inline mudbox::Vector UnprojectFromView(const ViewCamera* c, const mudbox::Vector& p) { return c->UnprojectFromView(p); }
inline float ViewAspect(const ViewCamera* c) { return c->Aspect(); }

// ---- streams ----
inline bool StreamIsWriting(const HostStream* s) { return s->IsWriting(); }
// The read and write calls return whether the host managed the transfer.
inline bool StreamReadBytes(HostStream* s, void* p, std::size_t n) { return s->ReadBytes(p, n); }
inline bool StreamWriteBytes(HostStream* s, const void* p, std::size_t n) { return s->WriteBytes(p, n); }
inline mudbox::Node* StreamReadNodeRef(HostStream* s) { return s->ReadNodeRef(); }
inline bool StreamWriteNodeRef(HostStream* s, const mudbox::Node* n) { return s->WriteNodeRef(n); }
// Passes the block's name, its total size and the size of one element.
inline void StreamNoteBlock(HostStream* s, const QString& name, std::size_t size, std::size_t elementSize) { s->NoteBlock(name, size, elementSize); }
