#pragma once
// What the host sees of the library: the operation class descriptors, the plug-in record and
// its initializer, and the menu callbacks.

#include "host/HostInterface.h"

extern mudbox::ClassDesc AlignedGeoClassDesc;
extern mudbox::ClassDesc DynaGeoClassDesc;
extern mudbox::ClassDesc ExtractedGeoClassDesc;
extern mudbox::Plugin PluginRegistration;
extern mudbox::ClassDesc SweepGeoClassDesc;

/// Adds the five items of the "Tarvex" menu. The host calls it once after loading the library.
void RegisterMenuItems();

void OnDynaToolsMenu();
void OnMeshExtractMenu();
void OnCurveSweepMenu();
void OnObjectAlignMenu();
void OnAboutMenu();
