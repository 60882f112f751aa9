#pragma once
// What a ListTree holds and the work of building and visiting it: its nodes in blocks that
// never move, the tables that find a node by its path's hash, each root's open path under the
// window's rule, the labels, and the working state of a batch that AddAll adds on several
// threads. Its members are defined by job: adding one code (ListTreeAdd), a batch
// (ListTreeBatch) and its steps on the pool (ListTreeSteps), visiting and filling
// (ListTreeVisit), sorting (ListTreeSort), and what it holds against its budget (ListTreeMemory).

#include <pathtree/ListTree.h>
#include <pathtree/detail/TextStore.h>
#include "outline/WorkerPool.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pathtree {

struct ListTree::State {
  State(BuildOptions options, std::size_t memoryBudget);

  // ListTree's members of the same names.
  void Add(std::string_view code, std::uint64_t origin, std::optional<std::string_view> label);
  void AddSegments(const SegmentList& segments, std::uint64_t origin, std::optional<std::string_view> label);
  void AddAll(std::span<const Code> codes);
  std::size_t MemoryUsage() const noexcept;
  std::uint64_t SlotsProbed() const noexcept;
  void Clear() noexcept;
  void Split(std::string_view code, SegmentList& segments) const;
  bool Same(std::string_view a, std::string_view b) const;
  void Visit(const Visitor& visit) const;
  void VisitTexts(const TextVisitor& visit) const;
  std::vector<std::uint32_t> Fill(TTreeNodes& tree, std::optional<std::string_view> labelAfter) const;
  std::uint64_t Origin(std::uint32_t node) const { return At(node).origin; }
  std::string_view Label(std::uint32_t node) const;
  bool HasLabel(std::uint32_t node) const { return At(node).label != kNoLabel; }
  std::uint64_t LabelOrigin(std::uint32_t node) const;

  static constexpr std::uint32_t kNone = 0xffffffffu;
  static constexpr std::uint32_t kNoLabel = 0xffffffffu;
  // A node takes one cache line, and a look-up that finds it reads nothing else where its
  // segment is short.
  static constexpr std::size_t kTextHere = 40;
  struct alignas(64) Node {
    std::uint64_t origin;
    std::uint32_t textLength;
    std::uint32_t label;  // its index in labels_, kNoLabel for none
    std::uint32_t parent;
    std::uint32_t hash;  // of its path, as the look-up places it
    // Its segment: here up to kTextHere bytes, else in texts_.
    union {
      char here[kTextHere];
      const char* stored;
    } text;
    const char* TextData() const { return textLength <= kTextHere ? text.here : text.stored; }
  };
  // The nodes by their index, in blocks that never move, so that the list grows without copying
  // what it holds.
  static constexpr unsigned kBlockBits = 16;
  static constexpr std::uint32_t kInBlock = (std::uint32_t{1} << kBlockBits) - 1;
  Node& At(std::uint32_t node) { return nodeBlocks_[node >> kBlockBits][node & kInBlock]; }
  const Node& At(std::uint32_t node) const { return nodeBlocks_[node >> kBlockBits][node & kInBlock]; }
  std::string_view Text(std::uint32_t node) const { return {At(node).TextData(), At(node).textLength}; }
  // The hash of a path: of its last segment's key (the segment, letter case folded where it is
  // ignored) after the hash of the path above it, kTopHash for the top level, keyed by this
  // list's own random key, so that no list can be crafted whose paths crowd one place in the
  // tables. Merging, it stands for a node, so that a code's look-ups can start before its upper
  // nodes are found.
  static constexpr std::uint32_t kTopHash = 0x4f6cdd1du;
  std::uint32_t HashAfter(std::uint32_t above, std::string_view segment, std::string& folded) const;
  // Merging: adds a code, given the hash of each of its paths from the top down.
  void AddMerged(const std::string_view* segments, std::size_t count, const std::uint32_t* hashes, std::uint64_t origin,
                 std::optional<std::string_view> label);
  // The child of parent (kNone: a top-level node) whose segment equals segment, found in its
  // path's table by its hash, made and placed there when there is none.
  std::uint32_t ChildOf(std::uint32_t parent, std::string_view segment, std::uint32_t hash, std::uint64_t origin);
  std::uint32_t Make(std::uint32_t parent, std::string_view segment, std::uint64_t origin, std::uint32_t hash = 0);
  // Fails with std::bad_alloc where bytes more would take the list past its budget.
  void Charge(std::size_t bytes) const;
  void AddBlock();  // of nodes, charged
  std::size_t PreparedBytes() const noexcept;  // what the parts prepared hold
  void SetLabel(std::uint32_t node, std::optional<std::string_view> label, std::uint64_t origin);
  // Every node's children in the order the options give, one node's after another: the top
  // level's first, then each node's by its index. A node's children stand in the order of
  // their indexes, which is that of their first codes, until sorted; a node's index is above
  // its parent's.
  struct ChildIndex {
    std::vector<std::uint32_t> starts;  // where the top level's, then each node's, begin in children
    std::vector<std::uint32_t> children;
    std::size_t Begin(std::uint32_t node) const { return starts[node + 1u]; }  // kNone: the top level
    std::size_t End(std::uint32_t node) const { return starts[node + 2u]; }
  };
  ChildIndex Children() const;
  // The nodes in tree order, siblings as the options order them, each with its depth and whether
  // it has children. A depth is below the count of nodes, which the budget holds far below 2^31.
  struct Placed {
    std::uint32_t node;
    std::uint32_t depth : 31;
    std::uint32_t hasChildren : 1;
  };
  std::vector<Placed> InTreeOrder() const;
  static constexpr std::size_t kReadAtOnce = std::size_t{1} << 16;  // nodes, read apart from their visit
  static constexpr std::size_t kMostReaders = 8;
  // Sorts each node's children; a large list on several threads, each taking some nodes'.
  void Sort(ChildIndex& index) const;
  static constexpr std::uint32_t kSortedApartFrom = 1u << 16;  // nodes
  static constexpr std::size_t kMostSorters = 8;
  // Does work(part) for each part from 0 on threads started for it, this one among them, all in
  // this thread's locale; passes on the failure of the first part that failed.
  void InParallel(std::size_t parts, const std::function<void(std::size_t part)>& work) const;
  // The pool of AddAll's steps and of sorting, started for this many workers the first time.
  detail::WorkerPool& PoolOf(std::size_t workers) const;

  // The tables that find the nodes (below) are kTables, each taking the hashes of one value of
  // the top bits.
  static constexpr unsigned kTableBits = 3;
  static constexpr std::size_t kTables = std::size_t{1} << kTableBits;
  static std::size_t TableOf(std::uint32_t hash) { return hash >> (32 - kTableBits); }
  // AddAll's codes, split, and their paths' hashes, made apart from the tree; then what is found
  // of each segment.
  struct Prepared {
    std::vector<std::string_view> segments;  // every code's, one after another
    std::vector<std::uint32_t> hashes;       // each segment's path's
    // By segment: whether the code before spells its path byte for byte, so that its node is
    // the one found for that code's segment at its depth, with no look-up.
    std::vector<std::uint8_t> samePath;
    std::size_t firstCode = 0;               // the index of its first code among AddAll's
    std::vector<std::size_t> counts;         // each code's segments
    std::vector<SegmentList> lists;          // of the codes split by copying
    std::string folded;
    std::size_t levels = 0;                  // the most segments of a code
    // Each segment's place in the order in which the segments are found: by table and depth
    // (tableStarts: where each table's depth begins, at table * levels + depth), in code order
    // within each; else in code order.
    std::vector<std::uint32_t> tableStarts;
    std::vector<std::uint32_t> placeOf;    // by segment
    // By place: the segment, its path's parent's place (kNone at the top level), and the
    // reference found (until found, for a segment of the same path as the code before's, the
    // place of that code's).
    std::vector<std::uint32_t> segmentAt;
    std::vector<std::uint32_t> parentAt;
    std::vector<std::uint32_t> found;
    // Counted as it is prepared, on its own thread: the segments looked up in each table (those
    // whose path the code before does not spell), and the heap bytes it holds.
    std::array<std::size_t, kTables> lookups{};
    std::size_t bytes = 0;
  };
  static std::size_t BytesOf(const Prepared& part) noexcept;  // what one holds, once prepared
  void Prepare(std::span<const Code> codes, Prepared& prepared, bool byTable) const;
  void PlaceSegments(Prepared& prepared, bool byTable) const;
  // Adds to segments those of code, as views of its bytes where no byte of it needs to be
  // copied, else of list; gives how many.
  std::size_t SplitInto(std::string_view code, std::vector<std::string_view>& segments, SegmentList& list) const;
  // The prepared parts' codes are added in three stages. Each segment, by its position k among
  // all the parts', is first found: the node of its path, or where its path is new, the
  // reference first + k of its path's first segment, first being the count of nodes before.
  // The new paths are then made nodes in the order of their references, which is the order in
  // which one code after another makes them, and linked to their parents. StartFound makes room
  // for that, and says whether there is any segment.
  bool StartFound(std::size_t parts);
  void FindInOrder(std::span<const Code> codes, std::uint32_t first, std::size_t parts);  // on this thread
  // Stores the new nodes' long segments, counts the nodes in and gives the codes' labels.
  void FinishFound(std::span<const Code> codes, std::uint32_t first, std::size_t parts);
  // Prepares, finds and makes on the pool's threads, in steps: the parts prepared; depth after
  // depth, all the segments of a path standing in one table at one depth in code order, each
  // table taken by one thread; the parts' nodes made, each part by one thread; then linked.
  void AddInSteps(std::span<const Code> codes, std::size_t parts,
                  const std::function<std::span<const Code>(std::size_t part)>& partOf);
  // Finds the segments of a part at the places from begin up to end; gives how many are new.
  std::size_t FindPlaces(std::uint32_t first, std::size_t part, std::size_t begin, std::size_t end);
  // The reference of the segment at k, whose path's parent is the reference parent.
  std::uint32_t Find(std::uint32_t first, std::size_t k, std::string_view segment, std::uint32_t hash, std::uint32_t parent);
  // Whether the new path whose first segment is at k is the child of parent spelt segment.
  bool SameNewPath(std::size_t k, std::uint32_t parent, std::string_view segment) const;
  // Makes the nodes of a part's new paths, all but their parents and long segments.
  void MakeNew(std::span<const Code> codes, std::uint32_t first, std::size_t part);
  void LinkNew(std::uint32_t first, std::size_t part);  // gives a part's new nodes their parents
  // Leaves in the tables only the nodes before first: those of a batch that failed are gone.
  void ForgetFrom(std::uint32_t first) noexcept;
  // Gives each code's label to its node.
  void LabelFound(std::span<const Code> codes, std::uint32_t first, std::size_t parts);
  std::uint32_t NodeFound(std::uint32_t first, std::size_t k) const;  // the node of the segment at k
  std::uint32_t NodeOf(std::uint32_t first, std::uint32_t reference) const;
  std::size_t PartOf(std::size_t k) const;
  std::string_view SegmentAt(std::size_t k) const;
  std::uint32_t LikelyNode(std::uint32_t hash) const;
  static constexpr std::size_t kPreparedApartFrom = 4096;  // codes
  static constexpr std::size_t kMostPreparers = 8;
  // Deeper codes are found in order: each depth waits for every table's of the depth above.
  static constexpr std::size_t kMostLevelsInTables = 256;

  BuildOptions options_;
  std::size_t memoryBudget_;
  std::size_t openPathBytes_ = 0;  // of openPaths_, counted as they grow
  std::size_t preparedBytes_ = 0;  // of the batch being added, counted once it is prepared
  CaseFolder folder_;
  CodePage codePage_ = CodePage::Current();
  std::vector<std::unique_ptr<Node[]>> nodeBlocks_;
  std::uint32_t count_ = 0;
  detail::TextStore texts_;  // the long segments and the labels
  struct GivenLabel {
    std::string_view text;
    std::uint64_t origin;  // of the code that gave it
  };
  std::vector<GivenLabel> labels_;
  // The nodes by their path's hash, open addressing, in tables by the hash's top bits: each slot
  // a node and its hash, kNone where empty; the top-level nodes always, and where the list
  // merges, every node.
  struct Slot {
    std::uint32_t node;
    std::uint32_t hash;
  };
  struct alignas(64) Table {  // a cache line of its own, since each is written on its own thread
    std::vector<Slot> slots;
    std::size_t used = 0;
    std::uint64_t probed = 0;  // slots looked at by look-ups
    // Makes the table large enough for this many more nodes, so that it does not grow meanwhile.
    void Reserve(std::size_t more);
    std::size_t SizeFor(std::size_t more) const noexcept;  // the slots it then has
    void Place(Slot slot) noexcept;  // in the first empty slot from its hash's; there must be one
    void Empty() noexcept;
  };
  std::array<Table, kTables> tables_;
  void ReserveIn(Table& table, std::size_t more);  // charged
  std::array<std::uint64_t, 2> hashKey_;
  std::string folded_;
  // The key of each ASCII character where each is one ASCII byte (asciiKeys_), as CaseFolder
  // folds it, so that a short ASCII segment is hashed without a folded copy.
  static constexpr std::size_t kShortKey = 64;
  std::array<char, 128> asciiKey_{};
  bool asciiKeys_ = true;
  // Merging: the nodes of the code before, from its root down.
  std::vector<std::uint32_t> lastPath_;
  // With branchesTogether, at each depth of that path, the siblings left without children that
  // can still come back (CanComeBackAfter); a code that goes back to another is refused.
  std::vector<std::vector<std::uint32_t>> held_;
  void LeaveFor(std::size_t depth, std::uint32_t node, bool made, std::string_view segment, std::uint64_t origin);
  // Without merging: each root's open path, the nodes its codes last wrote at each depth.
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> openPaths_;
  std::vector<std::uint32_t>* lastRootPath_ = nullptr;  // the open path of the code before's root
  static constexpr std::size_t kOpenPathBytes = 64;  // a root's entry in openPaths_, beside its path
  SegmentList segments_;
  // AddSegments, merging: the segments, and their paths' hashes.
  std::vector<std::string_view> views_;
  std::vector<std::uint32_t> hashes_;
  std::vector<Prepared> prepared_;  // AddAll's, one for each part
  // The threads of AddAll's steps and of sorting, started the first time either has parts.
  mutable std::unique_ptr<detail::WorkerPool> pool_;
  mutable std::mutex poolInUse_;
  std::vector<std::size_t> partStarts_;  // where each part's segments begin among all the parts'
  std::vector<std::size_t> partsMade_;   // the new nodes of the parts before each
  std::vector<std::vector<std::size_t>> longTexts_;  // each part's new paths whose segment is long, by k
  // By k: where a new path's reference was placed in its table (kNone for the others), its
  // parent's reference, and the node made of it.
  std::vector<std::uint32_t> newSlots_;
  std::vector<std::uint32_t> newParents_;
  std::vector<std::uint32_t> madeNodes_;
};

}  // namespace pathtree
