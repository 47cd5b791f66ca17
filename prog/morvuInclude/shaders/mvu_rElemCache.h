// The render-element cache: while it is on, shader-mesh draws become items (element, prepared state,
// world matrix, instancing range) that a flush sorts so that equal shaders, states and vertex data
// follow each other, joins neighbouring elements of one block into one call and draws copies of one
// element with hardware instancing, up to 10 a draw. One process-wide cache; main thread only.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shaderMesh.h>

#include <stdint.h>

class Vbuffer;

class RElemCache
{
public:
  static constexpr int MAX_INSTANCES = 10;

  struct Item
  {
    const ShaderMesh::RElem *elem;
    int32_t sortKey;
    TMatrix worldTm;
    int32_t worldTmKey; // 0: the identity
    uint8_t instFirst, instEnd;
    PreparedState state;
    ILightmapSource *lightmapSource;
  };

  static bool isEnabled();
  // Returns the previous setting; switching on discards the items left in use.
  static bool setEnabled(bool on);
  static void reset();
  static Item *addItem();
  static bool prepareItem(Item *item, int stage);
  static void dropLastItem();
  static void setWorldTm(const TMatrix &tm);
  static void nextOrder();
  static void flush();
  static void initInstancing();
  static void releaseInstancing();
  static void countSetStates();
  static void registerConsole();

  // Settings the console changes.
  static bool joinVertexBuffers, instancingEnabled, sortTransparent, instancingVis;

  static int itemsInUse();
  static int currentWorldTmKey();
  // Item order of the flush: negative, 0 or positive.
  static int compareItems(const Item &a, const Item &b);
};
