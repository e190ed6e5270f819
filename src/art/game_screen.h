#pragma once

void drawGameScreen();
