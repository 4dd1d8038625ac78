-- title: Cross-promotion clicks
-- about: Clicks on the promoted-game button, the players (installations) who clicked, and their share of all players.
-- chart: bars
-- bars: clicks, players_clicking, players
SELECT
  'promoted game' AS button,
  clicks,
  players_clicking,
  players,
  if(players = 0, 0, round(100 * players_clicking / players, 1)) AS percent_of_players
FROM
(
  SELECT
    uniqExactIf((queue, seq), event = 'PromoClicked') AS clicks,
    uniqExactIf(queue, event = 'PromoClicked') AS players_clicking,
    uniqExact(queue) AS players
  FROM events
)
