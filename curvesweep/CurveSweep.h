#pragma once
// The Curve Sweep window: the tube's settings, and the sweep along the scene's surface curve.

#include "curvesweep/CurveSampling.h"
#include "curvesweep/Tapering.h"
#include "curvesweep/TubeBuilder.h"

#include <QDockWidget>

#include <memory>

class Ui_CurveSweepForm;
/// The generated form: one pointer per widget, layout and spacer of the window's contents.
using CurveSweepForm = Ui_CurveSweepForm;

/// Tool window holding every setting of the sweep. Its slots keep the form consistent (even
/// sides, density controls, tapering section, stop rows); "Sweep Curve" runs OnSweepCurve.
/// Closing the window deletes it, so a new one starts from the form's defaults.
class CurveSweep : public QDockWidget {
    Q_OBJECT

  public:
    /// Builds the floating window and its form on a new contents widget and connects the
    /// form's widgets to the slots.
    CurveSweep(QWidget* parent, Qt::WindowFlags flags);
    /// Clears CurveSweepInstance and deletes the form object; the widgets go with the window.
    ~CurveSweep() override;

    /// Lowers an odd number of sides, or one below 4, to the even value below it (at least 4).
    void OnSidesEditingFinished();
    /// Enables the density label, slider and value exactly while "Even" is chosen.
    void OnDistributionTypeChanged();
    /// Shows the stop rows while the Tapering arrow is expanded, hides them otherwise.
    void OnTaperingToggled();
    /// Shows the slider's value in its label.
    void OnDensityChanged();
    /// Enable a middle stop row's label, position and factor while its check box is checked;
    /// the values are kept either way.
    void OnStop1Toggled();
    void OnStop2Toggled();
    void OnStop3Toggled();
    void OnStop4Toggled();
    void OnStop5Toggled();
    void OnStop6Toggled();
    void OnStop7Toggled();
    void OnStop8Toggled();
    void OnStop9Toggled();
    /// Sweeps a tube along the scene's one surface curve and commits it as one undoable
    /// operation that adds "SweepMesh". A failed check shows one error box and creates nothing.
    void OnSweepCurve();

    /// The samples of the curve by the form's distribution ("Even" at the slider's density,
    /// or one per control point, plus the first again on a closed curve), radii 0. Reports
    /// nothing; throws SweepRefused as CheckControlSamples and SampleEvenly do, and
    /// std::bad_alloc, also before an even walk whose tube in the form's settings could not be
    /// indexed. The samples may still be too few for a tube (CheckSweepable).
    /// Precondition: curve is not null.
    BlockArray<CurveSample> SampleCurve(const mudbox::MudboxCurve* curve) const;
    /// The taper stops set in the form, sorted by position, from (0, first factor) to
    /// (1, last factor).
    BlockArray<TaperStop> CollectTaperStops() const;
    /// The form's sides, cap divisions, rotation and surface offset, for a closed or open curve.
    TubeSettings ReadTubeSettings(bool closed) const;
    /// Writes each sample's radius from the form's Radius, stops and smoothing.
    /// Precondition: CheckSweepable(samples, closed) passed.
    void ApplyTaper(BlockArray<CurveSample>& samples) const;

  private:
    std::unique_ptr<CurveSweepForm> form;
};

/// The open Curve Sweep window, or null.
extern CurveSweep* CurveSweepInstance;
