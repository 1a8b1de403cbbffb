/*
 * Copies every value the index list shows from AppModel into one IndexListState; the section kind
 * sets two flags (Review conceals summaries, Trash marks the trash), and an active collection
 * turns on category headers.
 */
#include "ui/list/IndexListState.h"

#include "app/AppModel.h"

IndexListState IndexListState::from(const AppModel& model)
{
    IndexListState state;
    state.rows = model.entries();
    state.pageOffset = model.pageOffset();
    state.hasMore = model.hasMore();
    state.isLoading = model.isLoading();
    state.selectedID = model.selectedID();
    state.showsCategories = model.activeCollection().has_value();
    state.concealsSummary = model.section().kind() == LibrarySection::Kind::Review;
    state.inTrash = model.section().kind() == LibrarySection::Kind::Trash;
    state.search = model.search();
    return state;
}
