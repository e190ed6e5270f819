#pragma once

void showTitleScreen();
void drawShadedFrame();
void drawTitleBanner();
void drawMakerLine();
