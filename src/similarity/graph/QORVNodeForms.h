// The code-evolution switch of each neighbour query ("IsLinkedTo",
// "GetLinkedNodes", "GetCommonLinkedNodes", "FindSameValueLink"): on (the
// default) the query reads the neighbour table, off it walks the link list.
#ifndef QOR_similarity_graph_QORVNodeForms_h
#define QOR_similarity_graph_QORVNodeForms_h

bool QORVNodeUsesTable(const char* query);

#endif
