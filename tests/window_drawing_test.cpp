// Which OpenGL renderers the window takes for a graphics card, from the strings real drivers give
// (GL_RENDERER): a rasteriser on the processor is no reason to load OpenGL, however its name is
// dressed, and a card's driver built with LLVM is still a card.
#include <gtest/gtest.h>

#include "platform/window/drawing_choice.h"

TEST(DrawingChoice, TellsTheRasterisersThatRunOnTheProcessor) {
  struct Renderer {
    const char* name;
    bool software;
  };
  for (auto [name, software] : {
           Renderer{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
           Renderer{"softpipe", true},
           Renderer{"Software Rasterizer", true},  // Mesa's swrast
           Renderer{"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
           Renderer{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
           Renderer{"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)",
                    false},
           Renderer{"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
           Renderer{"virgl (ANGLE (Intel, Mesa Intel(R) Xe Graphics (TGL GT2)))", false},
       })
    EXPECT_EQ(softwareRasteriser(name), software) << name;
}
