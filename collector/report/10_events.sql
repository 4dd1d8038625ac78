-- title: Events stored
-- about: Every event by name; an event sent twice (its answer was lost) counts once.
-- chart: bars
-- json: map
SELECT event, uniqExact(queue, seq) AS count
FROM events
GROUP BY event
ORDER BY event
