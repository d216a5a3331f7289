/*
 * Builds the DynaTools dock window and keeps its two object slots for DynaBool. Each slot stores a
 * node id, not a pointer, and its label shows the picked name. SceneGeometryWithId resolves an id
 * by scanning the scene's geometries, so a geometry removed since the pick is found missing
 * instead of dereferenced. The constructor wires the buttons to the actions, and the destructor
 * empties the slots and clears DynaToolsInstance.
 */
#include "dynatools/DynaTools.h"

#include "plugin/GeometryHelpers.h"
#include "plugin/ReportError.h"
#include "plugin/ShowFunctions.h"
#include "plugin/ToolWindow.h"

#include "ui_DynaToolsForm.h"

#include <QMainWindow>

DynaTools* DynaToolsInstance = nullptr;

void ShowDynaTools()
{
    ShowToolWindow(DynaToolsInstance);
}

DynaTools::DynaTools(QWidget* parent, Qt::WindowFlags flags)
    : QDockWidget(parent, flags), form(std::make_unique<Ui::DynaToolsForm>())
{
    SetUpToolWindow(this, *form);

    connect(form->btn_dynaskin, &QAbstractButton::clicked, this, &DynaTools::DynaSkin);
    connect(form->btn_dynacut, &QAbstractButton::clicked, this, &DynaTools::DynaCut);
    connect(form->btn_add_obj_A, &QAbstractButton::clicked, this, &DynaTools::PickObjectA);
    connect(form->btn_clear_obj_A, &QAbstractButton::clicked, this, &DynaTools::ClearObjectA);
    connect(form->btn_add_obj_B, &QAbstractButton::clicked, this, &DynaTools::PickObjectB);
    connect(form->btn_clear_obj_B, &QAbstractButton::clicked, this, &DynaTools::ClearObjectB);
    // DynaBool takes 0 for union, 1 for difference and 2 for intersection.
    const auto OnUnionClicked = [this] { DynaBool(0); };
    const auto OnDifferenceClicked = [this] { DynaBool(1); };
    const auto OnIntersectionClicked = [this] { DynaBool(2); };
    connect(form->btn_bool_union, &QAbstractButton::clicked, this, OnUnionClicked);
    connect(form->btn_bool_difference, &QAbstractButton::clicked, this, OnDifferenceClicked);
    connect(form->btn_bool_intersection, &QAbstractButton::clicked, this, OnIntersectionClicked);

    // Every level-set action starts from this window, so initializing here covers them all;
    // OpenVDB ignores repeated calls.
    openvdb::initialize();
}

DynaTools::~DynaTools()
{
    objectA = 0;
    objectB = 0;
    // A later lookup of the live window then finds none rather than this one being destroyed.
    DynaToolsInstance = nullptr;
    form.reset();
}

void DynaTools::PickObjectA() { PickInto(objectA, form->lbl_obj_A_name); }
void DynaTools::PickObjectB() { PickInto(objectB, form->lbl_obj_B_name); }
void DynaTools::ClearObjectA() { ClearSlot(objectA, form->lbl_obj_A_name); }
void DynaTools::ClearObjectB() { ClearSlot(objectB, form->lbl_obj_B_name); }

bool DynaTools::PickInto(std::uint32_t& slot, QLabel* label)
{
    // Both an empty selection and one of two or more objects are refused here.
    if (SceneSelectionTotal() != 1) {
        ReportError(QStringLiteral("Please select 1 object."));
        return false;
    }
    mudbox::Geometry* const picked = SceneSelectionAt(0);
    if (!IsGeometryClosed(picked)) {
        ReportError(QStringLiteral("Geometry must be closed to process."));
        return false;
    }
    // Only the id is kept; the geometry is looked up again when DynaBool runs.
    slot = NodeId(picked);
    label->setEnabled(true);
    label->setText(picked->Name(nullptr));
    return true;
}

void DynaTools::ClearSlot(std::uint32_t& slot, QLabel* label)
{
    label->setText(QStringLiteral("Add an object"));
    label->setEnabled(false);
    slot = 0;
}

mudbox::Geometry* DynaTools::SceneGeometryWithId(std::uint32_t nodeId)
{
    // An empty slot holds 0, so the scan is skipped.
    if (nodeId == 0)
        return nullptr;
    const std::uint32_t total = SceneGeometryTotal();
    // A linear walk over every scene geometry; the first one whose id matches is returned.
    for (std::uint32_t i = 0; i < total; ++i) {
        mudbox::Geometry* const g = SceneGeometryAt(i);
        if (NodeId(g) == nodeId)
            return g;
    }
    return nullptr;
}
