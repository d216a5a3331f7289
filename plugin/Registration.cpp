/*
 * Defines the four operation class descriptors and the plug-in record that the host reads at load.
 * Also defines RegisterMenuItems, which the record names as its initializer and which adds one
 * menu item per tool. Each menu callback only opens its tool window.
 */
#include "plugin/Registration.h"

#include "dynatools/DynaGeo.h"
#include "objectalign/AlignedGeo.h"
#include "plugin/AddGeometryOperation.h"
#include "plugin/ShowFunctions.h"

// The host builds these in this order at load and destroys them in reverse order at unload;
// keeping them in one file fixes that order.
mudbox::ClassDesc AlignedGeoClassDesc(mudbox::Operation::StaticClass(), mudbox::Operation::StaticClass(),
                                      "AlignedGeo", "AlignedGeo", &AlignedGeo::CreateInstances, 0, 0);
// Each descriptor gives the host the class's creator, CreateInstances, which is built on
// CreateOperationInstances.
mudbox::ClassDesc DynaGeoClassDesc(mudbox::Operation::StaticClass(), mudbox::Operation::StaticClass(),
                                   "DynaGeo", "DynaGeo", &DynaGeo::CreateInstances, 0, 0);
mudbox::ClassDesc ExtractedGeoClassDesc(mudbox::Operation::StaticClass(), mudbox::Operation::StaticClass(),
                                        "ExtractedGeo", "ExtractedGeo", &ExtractedGeo::CreateInstances, 0, 0);
// The fifth field is the compile date and time, joined by a space.
mudbox::Plugin PluginRegistration("Tarvex", "Tarvex modelling tools for sculptors", "Tarvex developers",
                                  "https://tarvex.example.org", __DATE__ " " __TIME__, &RegisterMenuItems);
mudbox::ClassDesc SweepGeoClassDesc(mudbox::Operation::StaticClass(), mudbox::Operation::StaticClass(),
                                    "SweepGeo", "SweepGeo", &SweepGeo::CreateInstances, 0, 0);

void RegisterMenuItems()
{
    struct Item {
        const char* label;
        void (*callback)();
    };
    // Array order is menu order, because the loop passes each item's position as its index.
    const Item items[] = {{"DynaTools", &OnDynaToolsMenu},
                          {"Mesh Extract", &OnMeshExtractMenu},
                          {"Curve Sweep", &OnCurveSweepMenu},
                          {"Object Align", &OnObjectAlignMenu},
                          {"About", &OnAboutMenu}};
    int index = 0;
    for (const Item& item : items) {
        HostKernel()->Interface()->AddCallbackMenuItem(QStringLiteral("Tarvex"), QString(),
                                                       QString::fromLatin1(item.label), item.callback,
                                                       QStringLiteral(""), index, false, 0);
        ++index;
    }
}

// Each wrapper is a plain void() function for the host to call.
void OnDynaToolsMenu() { ShowDynaTools(); }
void OnMeshExtractMenu() { ShowMeshExtract(); }
void OnCurveSweepMenu() { ShowCurveSweep(); }
void OnObjectAlignMenu() { ShowObjectAlign(); }
void OnAboutMenu() { ShowAbout(); }
