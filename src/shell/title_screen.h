#pragma once
// The title screen: the shaded frame, the banner and the maker line.

void showTitleScreen();
void drawShadedFrame();
void drawTitleBanner();
void drawMakerLine();
