#pragma once
// The show function of each window: builds the window on first use, then shows and raises it.

void ShowDynaTools();
void ShowMeshExtract();
void ShowCurveSweep();
void ShowObjectAlign();
void ShowAbout();
