/*
 * Runs one scenario from start to finish. It first removes any old report from the output folder.
 * It then loads and builds the scene and checks every output file the steps name. Next it runs the
 * steps in order. Last, it writes the report and the step files together and prints a summary. The
 * old report goes first and every file is written only after the last step, so any early return
 * leaves no new output. Errors go to err with the scenario path, and for a step its place and
 * kind. The result is one of the RunStatus values.
 */
#include "Runner.h"

#include "OutputFiles.h"
#include "Report.h"
#include "Scenario.h"
#include "SceneBuilder.h"
#include "WidgetDriver.h"

#include "minihost/Host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <exception>

namespace minihost {
namespace {

// Builds the text printed after a successful run. Geometries past the first sceneObjects entries
// of AllGeometries are counted as made by the plug-in, because sceneObjects is taken right after
// the scene is built. Each written file's bytes are tried as an image, so pictures get their size
// listed.
QString Summary(const Scenario& scenario, const Report& report, const OutputFiles& files,
                std::size_t sceneObjects, const QString& shownFolder)
{
    Host& host = Host::Instance();
    QString text;
    QTextStream s(&text);
    s << "Ran " << QFileInfo(scenario.file).fileName() << ": " << scenario.steps.size() << " steps.\n";

    const std::vector<mudbox::Geometry*> all = host.AllGeometries();
    QStringList inScene;
    for (const mudbox::Geometry* g : all)
        if (host.Scene()->Contains(g))
            inScene << g->Name();
    QStringList made;
    for (std::size_t i = sceneObjects; i < all.size(); ++i)
        made << (all[i]->Name().isEmpty() ? QStringLiteral("(unnamed)") : all[i]->Name());
    s << "Objects: " << sceneObjects << " built for the scene, " << made.size() << " made by the plug-in"
      << (made.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(made.join(QStringLiteral(", ")))) << "; "
      << inScene.size() << " in the scene at the end"
      << (inScene.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(inScene.join(QStringLiteral(", "))))
      << ".\n";
    s << "Undo history: " << host.UndoDepth() << " to undo, " << host.RedoDepth() << " to redo.\n";

    if (host.Messages().empty()) {
        s << "Messages: none.\n";
    } else {
        s << "Messages: " << host.Messages().size() << "\n";
        for (const Message& m : host.Messages())
            s << "  " << m.title << ": " << m.text << "\n";
    }
    const QStringList windows = OpenWindowTitles();
    s << "Windows open at the end: "
      << (windows.isEmpty() ? QStringLiteral("none") : windows.join(QStringLiteral(", "))) << ".\n";

    // shownFolder is the folder as the caller gave it, not the absolute path used for writing.
    s << "Written to " << QDir::toNativeSeparators(shownFolder) << ":\n";
    for (const QString& name : files.Names()) {
        const QImage image = QImage::fromData(files.Bytes(name));
        s << "  " << name;
        if (!image.isNull())
            s << " (" << image.width() << " x " << image.height() << " picture)";
        s << "\n";
    }
    // The snapshot count includes the "end" snapshot that RunScenario adds after the last step.
    s << "  " << OutputFiles::ReportName << " (" << report.Snapshots().size() << " snapshots)\n";
    return text;
}

/// Checks every file the steps will write before the first one runs, so that a run that
/// could not write them all is refused before it starts. Returns RunOk or the run's status.
int CheckFiles(const Scenario& scenario, const OutputFiles& files, QTextStream& err)
{
    // The report's name heads the list, so each step file is checked against it as well as against
    // every step's file.
    QStringList names(QString::fromLatin1(OutputFiles::ReportName));
    for (const Step& step : scenario.steps)
        if (!step.file.isEmpty())
            names << step.file;
    for (const Step& step : scenario.steps) {
        if (step.file.isEmpty())
            continue;
        const std::optional<OutputFiles::Refusal> refusal = files.Check(step.file, names);
        if (!refusal)
            continue;
        err << "minihost: " << scenario.file << ": ";
        if (refusal->malformed)
            err << step.where << '.' << step.kind << ".file: ";
        err << refusal->what << "\n";
        // Only the first refused file is reported. A malformed path gives RunMalformed and any
        // other refusal gives RunFailed.
        return refusal->malformed ? RunMalformed : RunFailed;
    }
    return RunOk;
}

} // namespace

int RunScenario(const QString& file, const QString& outFolder, QTextStream& out, QTextStream& err,
                const ClickWrapper& aroundClick)
{
    // Made absolute once, so the old-report path and OutputFiles share one base whatever the
    // working directory is.
    const QString folder = QDir(outFolder).absolutePath();
    const QString staleReport = QDir(folder).filePath(QString::fromLatin1(OutputFiles::ReportName));
    // The old report is removed before anything else, so a run that fails later cannot leave
    // behind an earlier run's report that looks like its own.
    if (QFileInfo::exists(staleReport) && !QFile::remove(staleReport)) {
        err << "minihost: cannot remove the old " << staleReport << "\n";
        return RunFailed;
    }

    Scenario scenario;
    std::size_t sceneObjects = 0;
    try {
        scenario = LoadScenario(file);
        BuildScene(scenario.scene);
        // Counted right after the build, so Summary can tell scene objects from those the plug-in
        // makes later.
        sceneObjects = Host::Instance().AllGeometries().size();
    } catch (const ScenarioError& e) {
        err << "minihost: " << file << ": " << e.Message() << "\n";
        return RunMalformed;
    }

    OutputFiles files(folder);
    // Checked before the first step, so a refused run has run no step.
    if (const int status = CheckFiles(scenario, files, err); status != RunOk)
        return status;

    Report report;
    StepContext context{report, files, aroundClick};
    for (const Step& step : scenario.steps) {
        // The step's place and kind, used when an error carries no place of its own.
        const QString where = step.where + QLatin1Char('.') + step.kind;
        try {
            step.run(context);
            SettleEvents();
        } catch (const ScenarioError& e) {
            err << "minihost: " << file << ": " << (e.where.isEmpty() ? where : e.where) << ": " << e.what
                << "\n";
            return RunMalformed;
        } catch (const std::exception& e) {
            err << "minihost: " << file << ": " << where << ": failed: " << e.what() << "\n";
            return RunFailed;
        }
    }
    report.AddSnapshot(QStringLiteral("end"));

    QString error;
    // The report and every step file are written only here, in one call. On failure, error holds
    // the message.
    if (!files.WriteAll(report.Document().toJson(QJsonDocument::Indented), &error)) {
        err << "minihost: " << error << "\n";
        return RunFailed;
    }
    out << Summary(scenario, report, files, sceneObjects, outFolder);
    return RunOk;
}

} // namespace minihost
