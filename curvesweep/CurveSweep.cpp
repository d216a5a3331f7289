/*
 * A dock window for sweeping a tube along a curve, whose constructor wires the form's controls to
 * slots that keep the form consistent. The sides box is pushed to an even count of at least four,
 * and the density controls are enabled only for the first distribution type, the only one
 * SampleCurve resamples with a density. The taper group is shown and hidden by its header, the
 * density label echoes the slider, and each of the nine taper stops enables its own row. One
 * instance is kept in a global that ShowCurveSweep hands to ShowToolWindow and that the destructor
 * clears.
 */
#include "curvesweep/CurveSweep.h"
#include "plugin/ToolWindow.h"

#include "plugin/ShowFunctions.h"
#include "ui_CurveSweepForm.h"

#include <QMainWindow>

#include <algorithm>

// The window ShowCurveSweep shows; the destructor sets it back to null.
CurveSweep* CurveSweepInstance = nullptr;

void ShowCurveSweep()
{
    ShowToolWindow(CurveSweepInstance);
}

// The form is created in the initialiser list because SetUpToolWindow and every connection below
// use its widgets.
CurveSweep::CurveSweep(QWidget* parent, Qt::WindowFlags flags)
    : QDockWidget(parent, flags), form(std::make_unique<CurveSweepForm>())
{
    SetUpToolWindow(this, *form);

    connect(form->btn_sweep, &QAbstractButton::clicked, this, &CurveSweep::OnSweepCurve);
    connect(form->spin_sides, &QAbstractSpinBox::editingFinished, this, &CurveSweep::OnSidesEditingFinished);
    // QComboBox::currentIndexChanged is overloaded in Qt 5, so QOverload picks the int version for
    // the pointer-to-member connection.
    connect(form->cbo_div_dist_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CurveSweep::OnDistributionTypeChanged);
    connect(form->tbtn_taper_header, &ToggleButton::toggleChanged, this, &CurveSweep::OnTaperingToggled);
    connect(form->sldr_div_density, &QAbstractSlider::valueChanged, this, &CurveSweep::OnDensityChanged);
    connect(form->chk_taper_stops_stop_1_on, &QAbstractButton::toggled, this, &CurveSweep::OnStop1Toggled);
    connect(form->chk_taper_stops_stop_2_on, &QAbstractButton::toggled, this, &CurveSweep::OnStop2Toggled);
    connect(form->chk_taper_stops_stop_3_on, &QAbstractButton::toggled, this, &CurveSweep::OnStop3Toggled);
    connect(form->chk_taper_stops_stop_4_on, &QAbstractButton::toggled, this, &CurveSweep::OnStop4Toggled);
    connect(form->chk_taper_stops_stop_5_on, &QAbstractButton::toggled, this, &CurveSweep::OnStop5Toggled);
    connect(form->chk_taper_stops_stop_6_on, &QAbstractButton::toggled, this, &CurveSweep::OnStop6Toggled);
    connect(form->chk_taper_stops_stop_7_on, &QAbstractButton::toggled, this, &CurveSweep::OnStop7Toggled);
    connect(form->chk_taper_stops_stop_8_on, &QAbstractButton::toggled, this, &CurveSweep::OnStop8Toggled);
    connect(form->chk_taper_stops_stop_9_on, &QAbstractButton::toggled, this, &CurveSweep::OnStop9Toggled);
}

// Clears the global before the form is released, so it never names a window being torn down.
CurveSweep::~CurveSweep()
{
    CurveSweepInstance = nullptr;
    form.reset();
}

// Odd values drop by one and values below four become four: 7 gives 6, 5 gives 4, 3 gives max(2,
// 4) = 4, while 4 and 6 stay as they are.
void CurveSweep::OnSidesEditingFinished()
{
    const int v = form->spin_sides->value();
    if (v < 4 || v % 2 != 0)
        form->spin_sides->setValue(std::max(v - 1, 4));
}

// Index 0 is the even distribution; the other types keep the control samples as they are, so
// density has no effect there and its controls are greyed out.
void CurveSweep::OnDistributionTypeChanged()
{
    const bool even = form->cbo_div_dist_type->currentIndex() == 0;
    form->lbl_div_density->setEnabled(even);
    form->sldr_div_density->setEnabled(even);
    form->lbl_div_density_value->setEnabled(even);
}

void CurveSweep::OnTaperingToggled()
{
    if (form->tbtn_taper_header->isToggled())
        form->grp_taper->show();
    else
        form->grp_taper->hide();
}

// The value label shows the slider's current value as text.
void CurveSweep::OnDensityChanged()
{
    form->lbl_div_density_value->setText(QString::number(form->sldr_div_density->value()));
}

namespace {

// The stop's label, position and factor follow its checkbox; the checkbox is only read.
void EnableStopRow(const QCheckBox* on, QLabel* label, QSpinBox* position, QDoubleSpinBox* factor)
{
    const bool checked = on->isChecked();
    label->setEnabled(checked);
    position->setEnabled(checked);
    factor->setEnabled(checked);
}

} // namespace

// Each stop slot passes its own row's four widgets; all nine differ only in the stop number.
void CurveSweep::OnStop1Toggled()
{
    EnableStopRow(form->chk_taper_stops_stop_1_on, form->lbl_taper_stops_stop_1,
                  form->spin_taper_stops_stop_1_position, form->dspin_taper_stops_stop_1_factor);
}

void CurveSweep::OnStop2Toggled()
{
    EnableStopRow(form->chk_taper_stops_stop_2_on, form->lbl_taper_stops_stop_2,
                  form->spin_taper_stops_stop_2_position, form->dspin_taper_stops_stop_2_factor);
}

void CurveSweep::OnStop3Toggled()
{
    EnableStopRow(form->chk_taper_stops_stop_3_on, form->lbl_taper_stops_stop_3,
                  form->spin_taper_stops_stop_3_position, form->dspin_taper_stops_stop_3_factor);
}

void CurveSweep::OnStop4Toggled()
{
    EnableStopRow(form->chk_taper_stops_stop_4_on, form->lbl_taper_stops_stop_4,
                  form->spin_taper_stops_stop_4_position, form->dspin_taper_stops_stop_4_factor);
}

void CurveSweep::OnStop5Toggled()
{
    EnableStopRow(form->chk_taper_stops_stop_5_on, form->lbl_taper_stops_stop_5,
                  form->spin_taper_stops_stop_5_position, form->dspin_taper_stops_stop_5_factor);
}

void CurveSweep::OnStop6Toggled()
{
    EnableStopRow(form->chk_taper_stops_stop_6_on, form->lbl_taper_stops_stop_6,
                  form->spin_taper_stops_stop_6_position, form->dspin_taper_stops_stop_6_factor);
}

void CurveSweep::OnStop7Toggled()
{
    EnableStopRow(form->chk_taper_stops_stop_7_on, form->lbl_taper_stops_stop_7,
                  form->spin_taper_stops_stop_7_position, form->dspin_taper_stops_stop_7_factor);
}

void CurveSweep::OnStop8Toggled()
{
    EnableStopRow(form->chk_taper_stops_stop_8_on, form->lbl_taper_stops_stop_8,
                  form->spin_taper_stops_stop_8_position, form->dspin_taper_stops_stop_8_factor);
}

void CurveSweep::OnStop9Toggled()
{
    EnableStopRow(form->chk_taper_stops_stop_9_on, form->lbl_taper_stops_stop_9,
                  form->spin_taper_stops_stop_9_position, form->dspin_taper_stops_stop_9_factor);
}
