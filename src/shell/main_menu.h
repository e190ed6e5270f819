#pragma once

void showMainMenu();
