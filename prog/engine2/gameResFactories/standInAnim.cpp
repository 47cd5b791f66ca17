/*
 * Sets up an animated character from its parameters and the game resources named by id, keeping
 * their handles as plain pointers. Characters come from create_anim_char and end with destroy,
 * after which the pointer is dead.
 */
#include <gameRes/mvu_standInAnim.h>
#include <gameRes/mvu_gameResSystem.h>

bool AnimCharacter2::initFromGameRes(float param0, float param1, float param2, const char *root, int resA, int resB, int resC,
  int resD, bool)
{
  params[0] = param0;
  params[1] = param1;
  params[2] = param2;
  rootNode = root;
  first = get_game_resource_by_id(resA);
  second = get_game_resource_by_id(resB);
  graphPayload = resC != -1 ? get_game_resource_by_id(resC) : nullptr;
  fourth = resD;
  if (resD != -1)
    get_game_resource_by_id(resD); // the reference the character is handed
  release_game_resource_by_id(resA);
  release_game_resource_by_id(resB);
  release_game_resource_by_id(resD);
  release_game_resource_by_id(resC);
  // A null graph payload doesn't fail the call; a null first or second does.
  return first && second;
}

void AnimCharacter2::destroy() { delete this; }

AnimCharacter2 *create_anim_char(int) { return new AnimCharacter2; }
