#include "dynatools/LevelSetGrid.h"

#include "dynatools/LevelSetAction.h"

#include "plugin/ReportError.h"

#include <new>
#include <stdexcept>

QString ResultName(const QString& sourceName, bool replaceSources, const QString& suffix)
{
    if (replaceSources || sourceName.indexOf(suffix, 0, Qt::CaseSensitive) != -1)
        return sourceName;
    return sourceName + suffix;
}

bool RunLevelSetWork(const QString& actionName, const std::function<void()>& work)
{
    const auto reportMemory = [&] {
        ReportError(
            QStringLiteral("Not enough memory to %1 at this density level; try a lower density level.")
                .arg(actionName));
    };
    try {
        work();
        return true;
    } catch (const openvdb::Exception&) {
        ReportError(QStringLiteral("The volume library could not %1 this object; try a lower density level.")
                        .arg(actionName));
    } catch (const std::bad_alloc&) {
        reportMemory();
    } catch (const std::length_error&) {
        // A container asked for more elements than it can hold: memory by another name.
        reportMemory();
    }
    return false;
}
