/*
 * Drives the Mesh Extract window. Its button collects the selected faces, builds their shell,
 * wraps the shell as the current level of a new geometry and hands that geometry to an
 * ExtractedGeo operation. A step that fails returns before anything is committed.
 */
#include "meshextract/MeshExtract.h"
#include "plugin/ToolWindow.h"

#include "plugin/AddGeometryOperation.h"
#include "plugin/ReportError.h"
#include "plugin/ShowFunctions.h"
#include "ui_MeshExtractForm.h"

#include <QMainWindow>

#include <new>

MeshExtract* MeshExtractInstance = nullptr;

void ShowMeshExtract()
{
    ShowToolWindow(MeshExtractInstance);
}

MeshExtract::MeshExtract(QWidget* parent, Qt::WindowFlags flags) : QDockWidget(parent, flags)
{
    form = new Ui::MeshExtractForm; // deleted by the destructor
    SetUpToolWindow(this, *form);

    connect(form->btn_extract, &QAbstractButton::clicked, this, &MeshExtract::Extract);
}

MeshExtract::~MeshExtract()
{
    MeshExtractInstance = nullptr;
    delete form;
}

void MeshExtract::Extract()
{
    // Read before the try, so only the building steps fall under the memory handler.
    const float thickness = static_cast<float>(form->dspin_thickness->value());
    try {
        mudbox::Mesh* source = CollectSelectedFaces();
        if (!source) return;
        mudbox::Mesh* shell = BuildShell(source, thickness);
        if (!shell) return;

        auto* geometry = dynamic_cast<mudbox::Geometry*>(mudbox::Geometry::CreateInstances(1));
        geometry->SetName(QStringLiteral("ExtractedMesh"));
        mudbox::SubdivisionLevel* level = MeshAsLevel(shell);
        GeometryAttachLevel(geometry, level, 0);
        GeometryMakeLevelCurrent(geometry, level);

        ExtractedGeo operation;
        // The operation is the only step that touches the scene, and it comes last.
        operation.Run(geometry);
    } catch (const std::bad_alloc&) {
        // Nothing made so far is in the scene: the operation puts the shell there last.
        ReportError(QStringLiteral("There is not enough memory to extract these faces."));
    }
}
