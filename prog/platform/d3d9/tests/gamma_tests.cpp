// The gamma ramp: Present runs the presented frame through it, the window's own and the device's, once;
// under the copy effect the back buffer keeps what was drawn.
#include "d3d9_test_fixture.h"

#include <cmath>

namespace {

D3DGAMMARAMP ramp_of(double gamma)
{
  D3DGAMMARAMP ramp;
  for (int i = 0; i < 256; i++) {
    const WORD v = WORD(std::lround(std::pow(i / 255.0, 1.0 / gamma) * 65535.0));
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = v;
  }
  return ramp;
}

class D3d9Gamma : public D3d9Test {
protected:
  uint32_t frontCentre() { return frontPixel(kWidth / 2, kHeight / 2); }

  // A frame of one colour, presented.
  void presentFrame(D3DCOLOR colour)
  {
    clear(colour);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }
};

}

TEST_F(D3d9Gamma, PresentedFramesGoThroughTheRampOnce)
{
  const D3DGAMMARAMP two = ramp_of(2.0), one = ramp_of(1.0);
  device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &two);
  // Each frame starts from its own clear: the ramp never goes over a frame twice.
  for (int frame = 0; frame < 2; frame++) {
    presentFrame(0xFF402010);
    // sqrt(0x40 / 255) * 255 = 0x80, sqrt(0x20 / 255) * 255 = 0x5A, sqrt(0x10 / 255) * 255 = 0x40
    EXPECT_TRUE(near(frontCentre(), 0xFF805A40u, 2, false)) << frame << std::hex << " 0x" << frontCentre();
    EXPECT_TRUE(near(at(readBackBuffer(), kWidth / 2, kHeight / 2), 0xFF805A40u, 2, false));
  }
  device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &one);
  presentFrame(0xFF402010);
  EXPECT_TRUE(near(frontCentre(), 0xFF402010u, 1, false)) << std::hex << frontCentre();
}

TEST_F(D3d9Gamma, UnderTheCopyEffectTheBackBufferKeepsItsColours)
{
  params.SwapEffect = D3DSWAPEFFECT_COPY;
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  const D3DGAMMARAMP two = ramp_of(2.0);
  device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &two);
  presentFrame(0xFF404040);
  EXPECT_TRUE(near(frontCentre(), 0xFF808080u, 2, false)) << std::hex << frontCentre();
  EXPECT_TRUE(near(at(readBackBuffer(), kWidth / 2, kHeight / 2), 0xFF404040u, 1, false));
}
