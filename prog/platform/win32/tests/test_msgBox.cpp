/*
 * Checks the message box when SDL has no real display: caption and text go to standard error, one
 * line each, and the call returns without waiting for a user. Each test selects the video driver
 * through the environment before its first box.
 */
#include <win32/w32_msgBox.h>
#include <testing/mvu_captureStderr.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

TEST(MessageBox, WithoutDisplayWritesToStandardErrorAndAnswersOk)
{
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  mvu::StderrCapture capture;
  EXPECT_EQ(MessageBoxA(nullptr, "the text", "the caption", MB_OK | MB_ICONERROR), IDOK);
  EXPECT_EQ(capture.text(), "the caption\nthe text\n");
}

TEST(MessageBox, NullTextsPrintEmpty)
{
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  mvu::StderrCapture capture;
  EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
  EXPECT_EQ(capture.text(), "\n\n");
}

TEST(MessageBox, YesNoWithoutDisplayAnswersItsDefaultButton)
{
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  mvu::StderrCapture capture;
  EXPECT_EQ(MessageBoxA(nullptr, "go on?", "question", MB_YESNO | MB_ICONQUESTION), IDYES);
  // The answer follows the default button, so MB_DEFBUTTON2 turns Yes into No.
  EXPECT_EQ(MessageBoxA(nullptr, "go on?", "question", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(capture.text(), "question\ngo on?\nquestion\ngo on?\n");
}
