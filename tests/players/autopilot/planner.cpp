#include "tests/players/autopilot/planner.h"

#include <algorithm>
#include <array>
#include <vector>

namespace snirkel::autopilot {
namespace {

constexpr int kCells = Field::kColumns * Field::kRows;
constexpr int kNever = 1 << 20;

constexpr std::array<Heading, 4> kOrder = {Heading::Right, Heading::Down, Heading::Left,
                                           Heading::Up};

// Another food may turn up on the way and hold the tail back this many steps more.
constexpr int kFoodDelay = Snake::kGrowthPerFood + 1;

// Room that counts as open field when the body cannot be followed: twice the snake and
// some.
int OpenRoom(const Snake& snake) {
  return 2 * snake.Length() + 50;
}

// For every cell, the first step at which the head may enter it.
using FreeFrom = std::array<int, kCells>;

// What the screen alone says: black cells and the food are free, the rest never is. The
// snake's own cells are left free here; Occupy puts them in.
FreeFrom StandingCells(const Field& field, const Snake& snake, std::optional<Cell> food) {
  FreeFrom free;
  for (int i = 0; i < kCells; ++i) free[i] = field.ColourAt(i) == colour::kBlack ? 0 : kNever;
  for (const Snake::Part& part : snake.Parts()) free[Field::Index(part.cell)] = 0;
  if (food) free[Field::Index(*food)] = 0;
  return free;
}

// A cell `k` places from the tail is left in the step after the tail has passed it, once
// the pending growth is spent; `delay` holds the tail back further.
FreeFrom Occupy(FreeFrom free, const Snake& snake, bool tailStuck, std::optional<Cell> food,
                int delay = 0) {
  int k = 0;
  for (const Snake::Part& part : snake.Parts()) {
    free[Field::Index(part.cell)] = tailStuck ? kNever : snake.GrowPending() + k + 2 + delay;
    ++k;
  }
  // Food the tail waits on can still be eaten.
  if (food) free[Field::Index(*food)] = 0;
  return free;
}

struct Search {
  std::array<int, kCells> arrival;  // step the head gets there; 0 not reached
  std::array<int, kCells> via;      // the cell it comes from
  int room = 0;
};

bool Allowed(Heading way, Heading heading, Ways ways) {
  if (way == Opposite(heading)) return false;
  if (ways == Ways::StraightOnly) return way == heading;
  if (ways == Ways::TurnOnly) return way != heading;
  return true;
}

// Breadth-first from the head over the cells that are free by the time the head gets
// there; the first step keeps to `ways`. The food is not passed through.
void Explore(const FreeFrom& free, Cell head, Heading heading, Ways ways, std::optional<Cell> food,
             Search& search) {
  search.arrival.fill(0);
  search.room = 0;
  std::array<int, kCells> queue;
  int front = 0;
  int back = 0;
  const int start = Field::Index(head);
  search.arrival[start] = kNever;  // never entered again on the way
  queue[back++] = start;
  while (front < back) {
    const int index = queue[front++];
    const Cell cell = Field::CellAt(index);
    const bool first = index == start;
    if (!first && food && cell == *food) continue;
    const int step = first ? 1 : search.arrival[index] + 1;
    for (Heading way : kOrder) {
      if (first && !Allowed(way, heading, ways)) continue;
      const Cell next = Ahead(cell, way);
      if (!Field::Inside(next)) continue;
      const int n = Field::Index(next);
      if (search.arrival[n] != 0 || free[n] > step) continue;
      search.arrival[n] = step;
      search.via[n] = index;
      ++search.room;
      queue[back++] = n;
    }
  }
}

Heading HeadingTo(Cell from, Cell to) {
  if (to.x > from.x) return Heading::Right;
  if (to.x < from.x) return Heading::Left;
  if (to.y < from.y) return Heading::Up;
  return Heading::Down;
}

// The cells from the head's next one to `target`.
std::vector<Cell> WayTo(const Search& search, Cell head, Cell target) {
  std::vector<Cell> way;
  for (int i = Field::Index(target); i != Field::Index(head); i = search.via[i]) {
    way.push_back(Field::CellAt(i));
  }
  return {way.rbegin(), way.rend()};
}

// The snake some steps on, as the planner sees it.
struct Future {
  Snake snake;
  bool ate = false;
};

// How safe a future is: whether the head can fall in behind its body, and how near the
// tail it can do so (nearer leaves more room); open field counts as safe, last.
struct Safety {
  bool safe = false;
  int followsFrom = kNever;
};

class Planner {
 public:
  Planner(const Field& field, const Snake& snake, TailWait tailWait)
      : snake_(snake),
        tailWait_(tailWait),
        food_(field.Food()),
        standing_(StandingCells(field, snake, food_)) {}

  std::optional<Heading> Choose(Heading heading, Ways ways) {
    const FreeFrom now = Occupy(standing_, snake_, Waits(false), food_);
    if (const auto way = SafeWayToFood(now, heading, ways)) return way;
    // No safe way to the food: follow the body as close behind the tail as may be, and
    // with nothing safe, take the most room.
    const Cell head = snake_.Head();
    std::optional<Heading> best;
    Safety bestSafety;
    int bestRoom = -1;
    for (Heading way : kOrder) {
      if (!Allowed(way, heading, ways)) continue;
      const Cell next = Ahead(head, way);
      if (!Field::Inside(next) || now[Field::Index(next)] > 1) continue;
      const Safety safety = Check(Follow({next}));
      const int room = probe_.room;
      const bool better =
          !best ||
          (safety.safe != bestSafety.safe
               ? safety.safe
               : (safety.safe ? safety.followsFrom < bestSafety.followsFrom : room > bestRoom));
      if (better) {
        best = way;
        bestSafety = safety;
        bestRoom = room;
      }
    }
    return best;
  }

 private:
  // The shortest way to the food after which the head is still safe. Food in a pocket
  // may be safe from one side only, so the way in from each side is tried.
  std::optional<Heading> SafeWayToFood(FreeFrom free, Heading heading, Ways ways) {
    if (!food_) return std::nullopt;
    const Cell head = snake_.Head();
    free[Field::Index(*food_)] = kNever;
    Explore(free, head, heading, ways, std::nullopt, search_);
    std::vector<std::vector<Cell>> waysIn;
    for (Heading side : kOrder) {
      const Cell from = Ahead(*food_, side);
      if (from == head) {
        if (Allowed(Opposite(side), heading, ways)) waysIn.push_back({*food_});
      } else if (Field::Inside(from) && search_.arrival[Field::Index(from)] != 0) {
        waysIn.push_back(WayTo(search_, head, from));
        waysIn.back().push_back(*food_);
      }
    }
    std::stable_sort(waysIn.begin(), waysIn.end(),
                     [](const auto& a, const auto& b) { return a.size() < b.size(); });
    for (const std::vector<Cell>& way : waysIn) {
      if (Check(Follow(way)).safe) return HeadingTo(head, way.front());
    }
    return std::nullopt;
  }

  bool Waits(bool ate) const {
    return tailWait_ == TailWait::OnBlack || (tailWait_ == TailWait::OnFood && !ate);
  }

  // The snake after the head has gone `way`, eating the food if it lies on it.
  Future Follow(const std::vector<Cell>& way) const {
    Future after{snake_};
    for (const Cell& cell : way) {
      const bool eats = food_ && cell == *food_;
      after.snake.Step(cell, eats, Waits(after.ate));
      after.ate = after.ate || eats;
    }
    return after;
  }

  // Once the head enters a cell of its body in the step after the tail has left it,
  // every further cell of the body frees just in time for it: it cannot be shut in. The
  // check allows for one more food on the way. A tail that waits for good cannot be
  // followed; then, as for a snake too short to follow, only open field will do.
  Safety Check(const Future& after) {
    const Snake& snake = after.snake;
    const Cell head = snake.Head();
    const Heading heading = HeadingTo(snake.Parts()[snake.Length() - 2].cell, head);
    // The food eaten on the way is gone; where the next one comes is not known yet.
    std::optional<Cell> food;
    if (!after.ate) food = food_;
    const bool waits = Waits(after.ate);
    const FreeFrom free = Occupy(standing_, snake, waits, food, kFoodDelay);
    Explore(free, head, heading, Ways::Any, food, probe_);
    if (!waits) {
      for (int k = 0; k + 1 < snake.Length(); ++k) {
        if (probe_.arrival[Field::Index(snake.Parts()[k].cell)] != 0) return {true, k};
      }
    }
    return {probe_.room >= OpenRoom(snake), kNever};
  }

  const Snake& snake_;
  TailWait tailWait_;
  std::optional<Cell> food_;
  FreeFrom standing_;
  Search search_;
  Search probe_;
};

}  // namespace

std::optional<Heading> ChooseHeading(const Field& field, const Snake& snake, Heading heading,
                                     Ways ways, TailWait tailWait) {
  Planner planner(field, snake, tailWait);
  if (const auto choice = planner.Choose(heading, ways)) return choice;
  if (ways != Ways::Any) return planner.Choose(heading, Ways::Any);
  return std::nullopt;
}

}  // namespace snirkel::autopilot
