// A loose physical object of the level (a crate, a barrel): a physics-object game resource instanced
// in the world's PhysX scene, lit by a grid lighting provider, drawn while visible.
#pragma once
#include <fx/mvu_objectShadows.h>
#include <math/mvu_math3d.h>
#include <scene/mvu_visibility.h>

class PhysSystemInstance;
class ShLightProvider;
struct PhysObjSource;

// Also a caster of the object shadows (its shapes' sphere, while visible, with its own lighting) and
// an object of the scene visibility, which decides each frame whether it is drawn.
class GamePhysObject final : public ShadowCaster, public IVisObject
{
public:
  // Null when the resource makes no instance.
  static GamePhysObject *create(const char *name);
  void destroy();

  void setTm(const TMatrix &tm);
  TMatrix getTm() const;
  void sleep();
  // The force on every body, at the body's position moved by up to 0.2 m on each axis at random (the
  // shared generator, x first), so that a push also turns the object.
  void push(const Point3 &force);
  void beforeRender();
  void render();
  void renderTrans();
  const float *getLighting() const;

  void getBoundingSphere(BSphere3 &out) override;
  // The cube round the bounding sphere; empty without shapes, so that such an object is never seen.
  void getBoundingBox(BBox3 &out) override;
  float getVisibilityRange() override;
  bool castsShadow() override { return visible; }
  void getLighting(SH3Lighting &out) override;
  void renderShadowCaster() override { render(); }

  // The average of the bodies' positions.
  Point3 getCenter() const;
  // The shapes' bounding sphere; radius -1 without shapes.
  Point3 sphereCenter = Point3(0, 0, 0);
  float sphereRadius = -1;
  PhysSystemInstance *instance = nullptr;
  const PhysObjSource *source = nullptr; // one reference of the game resource, returned by destroy
  ShLightProvider *light = nullptr;
  bool visible = false;

  void computeBoundingSphere(const PhysObjSource &source);
  // Merges a shape sphere into the running one.
  void mergeSphere(const Point3 &c, float r);
};
