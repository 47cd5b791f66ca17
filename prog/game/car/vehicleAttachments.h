// VehicleAttachments: everything riding on a car body besides the physical car: its items sorted
// into groups by name (lights, stop, reverse, turn and alarm lights, exhausts, windows), the engine
// and gearbox sounds, collision sounds, effects and sparks, and models bolted on by scripts. One
// prototype per car description; every car carries its own clone as its attachment part.
#pragma once
#include "attachmentItems.h"
#include <vehiclePhys/mvu_carInterfaces.h>
#include <string>
#include <vector>

class BaseCarPlayer;
class ShLightProvider;

class DataBlock;
class CollisionFxTable;
class PhysSounds;
class WheelSkidSound;
class PhysRenderInstance;
class IslLightObject;
class IslLightRender;
class SceneVisibility;
class ShadowMaps;

class VehicleAttachments final : public ICarPart, public ICarContactListener
{
public:
  static constexpr unsigned CLASS_ID = 0x56674DF9;

  // The common items of "config/car_common.blk" and the gearbox sound of the description (else the
  // common file's); the description's own items are added by the resource loader (createItem).
  explicit VehicleAttachments(const DataBlock &desc);
  ~VehicleAttachments();
  VehicleAttachments(const VehicleAttachments &) = delete;
  VehicleAttachments &operator=(const VehicleAttachments &) = delete;

  // The set behind a car's attachment part; null when the car has none.
  static VehicleAttachments *of(IPhysCar *car);

  // The item class chosen by the block's name, read and added; "light" only with dynamic lights.
  static void createItem(VehicleAttachments &set, const DataBlock &block);
  void addItem(AttachmentItem *item);

  ICarPart *clone() override;
  void setTm(const TMatrix &carTm) override;
  void act(float dt, IPhysCar *car) override;
  bool isSubOf(unsigned classId) override { return classId == CLASS_ID; }
  void destroy() override { delete this; }
  void beforeRender(const float *lighting27) override;
  void render() override;
  void renderTrans() override;
  void renderLowDetail() override { renderModels(); }
  void attach(IPhysCar *car) override { setCar(car); }

  void onCarContact(IPhysCar *car, int source, const Point3 &pos, const Point3 &normal, const Point3 &velocity, float slide,
    float impact, int ownMaterial, int otherMaterial) override;

  void setCar(IPhysCar *car);
  void setupForLocalPlayer();
  void renderModels();

  void setLights(bool on);
  void setStopLights(bool on);
  void setTurnLeftLights(bool on);
  void setTurnRightLights(bool on);
  void setAlarmSignal(bool on);
  void explode(bool on);
  // Plays (on) or stops the sound of item index; false when it is no sound item or has no sound.
  bool setSoundState(int index, bool on);

  // Active lights with their brightness x factor, moved to their items.
  // The active lights at brightness x factor, moved to their items, into the frame's lights when in
  // view (shadow casters also into the shadow maps).
  void collectLights(IslLightRender &render, SceneVisibility *visibility, ShadowMaps *maps, float factor);
  void addLightsAtPoint(const Point3 &point, struct SH3Lighting &lighting);

  // A model of the named resource riding on the car at tm; with deformMesh its mesh dents with the body.
  void attachModel(const char *resName, const TMatrix &tm, bool deformMesh);
  void removeAttachedModels();
  int getModelCount() const { return int(models.size()); }
  PhysRenderInstance *getModel(int index) const;

  int getHelperId(const char *name) const;
  AttachmentItem *item(int index) const { return index >= 0 && index < int(items.size()) ? items[index] : nullptr; }
  int itemCount() const { return int(items.size()); }
  int exhaustCount() const { return int(exhaust.size()); }
  AttachmentItem *exhaustItem(int i) const { return i >= 0 && i < exhaustCount() ? item(exhaust[i]) : nullptr; }
  EngineSoundAttachment *engineItem() const { return engine; }

  struct WindowGroup
  {
    std::vector<int> items;
    bool broken = false;
    int nodeId = -1;
  };
  struct AttachedModel
  {
    TMatrix attachTm, tm;
    bool followsDeformation;
    PhysRenderInstance *instance;
  };

  TMatrix carTm = TMatrix::IDENT;
  std::vector<AttachmentItem *> items;
  std::vector<int> renderList, actList, lightList;
  std::vector<int> exhaust, lights, stop, back, turnLeft, turnRight, alarm;
  float blinkTimer = 0;
  bool blinkState = false;
  ModelDeformer *deformer = nullptr;
  float alarmPhase = 0;
  std::vector<WindowGroup> windows;
  CollisionFxTable *collisionFx = nullptr;
  PhysSounds *bodySounds = nullptr;
  PhysSounds *wheelSounds[2] = {};
  WheelSkidSound *skidSounds[2] = {};
  float sparkCarry = 0;
  std::vector<AttachedModel> models;
  EngineSoundAttachment *engine = nullptr;
  bool exploded = false;
  float flameCarry = 0;
  SoundEvent *gearboxSound = nullptr;
  int lastGear = 1;
  std::string wheelPreset;

private:
  VehicleAttachments() = default;
  void updateMatrices();
  void checkWindows(IPhysCar *car);
  void updateLights(IPhysCar *car, ICarMachinery *machinery);
  template <class F>
  void forGroup(const std::vector<int> &group, F &&f);
  void setEffects(const std::vector<int> &group, bool on);
  void releaseLocalPlayerParts();
};

// Where the body deformer moves a point of the undeformed car (its lattice, without clipping).
Point3 deformed_point(const ModelDeformer &deformer, const Point3 &p);

// The world renderer's car lights: those of the current game mode's players' cars.
void collect_player_car_lights(IslLightRender &render, SceneVisibility *visibility, ShadowMaps *maps);
// The lamps of the player's car at a point (27 floats of lighting), unless the car is disabled, has no
// attachments, or its light provider is the excluded one.
void add_player_car_lights(BaseCarPlayer *player, const Point3 &point, float sh[27], const ShLightProvider *excluded);
