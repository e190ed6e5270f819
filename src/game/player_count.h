#pragma once

void selectPlayerCount();
